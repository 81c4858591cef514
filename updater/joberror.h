#ifndef TAVLO_JOBERROR_H
#define TAVLO_JOBERROR_H

namespace Tavlo {

// Error codes with which jobs end; the downloaders need only the download error.
enum JobError {
    TransferFailure = 150278
};

} // namespace Tavlo

#endif // TAVLO_JOBERROR_H
