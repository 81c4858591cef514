#pragma once

#include "argument.h"
#include "flist.h"
#include "serializable.h"

namespace Wexel {

// The ordered parameters of a method, constructor or event. The long forms
// skip the filler arguments a caller leaves out.
class Signature : public FList<Argument>, public Serializable
{
public:
    Signature();
    explicit Signature(const Argument &a);
    Signature(const Argument &a, const Argument &b);
    Signature(const Argument &a1, const Argument &a2, const Argument &a3,
              const Argument &a4 = Argument(), const Argument &a5 = Argument(),
              const Argument &a6 = Argument(), const Argument &a7 = Argument(),
              const Argument &a8 = Argument(), const Argument &a9 = Argument(),
              const Argument &a10 = Argument(), const Argument &a11 = Argument(),
              const Argument &a12 = Argument(), const Argument &a13 = Argument(),
              const Argument &a14 = Argument(), const Argument &a15 = Argument(),
              const Argument &a16 = Argument());
    Signature(const Signature &other);
    Signature &operator=(const Signature &other);
    ~Signature() override;

    int size() const { return count(); }
    // "(int x, int y)"
    QString toString() const;

    void writeObject(QDataStream &stream) const override;
    void readObject(QDataStream &stream) override;
};

} // namespace Wexel
