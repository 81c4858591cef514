#include "hook.h"

namespace Wexel {

namespace {
Hook *s_instance = nullptr;
}

Hook::Hook(QObject *parent)
    : QObject(parent)
{
    s_instance = this;
}

Hook::~Hook()
{
    if (s_instance == this)
        s_instance = nullptr;
}

Hook *Hook::instance()
{
    return s_instance;
}

bool Hook::spyGui() const
{
    return m_spyGui;
}

void Hook::setSpyGui(bool on)
{
    m_spyGui = on;
}

} // namespace Wexel
