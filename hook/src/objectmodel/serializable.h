#pragma once

class QDataStream;

namespace Wexel {

// A record that travels to and from the runner in a data stream.
class Serializable
{
public:
    virtual ~Serializable() = default;
    virtual void writeObject(QDataStream &stream) const = 0;
    virtual void readObject(QDataStream &stream) = 0;
};

} // namespace Wexel
