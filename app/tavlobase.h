#ifndef TAVLOBASE_H
#define TAVLOBASE_H

#include "sdkapp.h"

#include <QtWidgets/QApplication>

// The graphical front end: the start-up, then the wizard until it ends.
class TavloBase : public SDKApp<QApplication>
{
    Q_OBJECT
    Q_DISABLE_COPY(TavloBase)

public:
    TavloBase(int &argc, char **argv);
    ~TavloBase() override;

    int run();
};

#endif // TAVLOBASE_H
