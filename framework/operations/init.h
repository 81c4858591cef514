#ifndef TAVLO_INIT_H
#define TAVLO_INIT_H

namespace Tavlo {

// Prepares the framework: registers its operations by name with the
// operation factory and routes all Qt log output through the logging handler.
// Called once by each front end, before the first operation is created.
void init();

} // namespace Tavlo

#endif // TAVLO_INIT_H
