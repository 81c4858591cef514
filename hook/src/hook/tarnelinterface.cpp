#include "tarnelinterface.h"

#include <cstdio>

TarnelInterface *TarnelInterface::instance()
{
    static TarnelInterface *table = new TarnelInterface;
    return table;
}

void TarnelInterface::registertarnel(const entry_t *table, const char *)
{
    for (const entry_t *entry = table; entry && entry->name; ++entry)
        insert(QString::fromUtf8(entry->name), entry->function);
    m_registered = true;
}

void TarnelInterface::insert(const QString &name, void (*function)())
{
    // The runtime's table holds untyped pointers; each name fixes its type.
    if (name == QLatin1String("__tarnelprobe_testname"))
        m_testname = reinterpret_cast<TextFunction>(function);
    else if (name == QLatin1String("__tarnelprobe_teststate"))
        m_teststate = reinterpret_cast<TextFunction>(function);
    else if (name == QLatin1String("__tarnelprobe_add_html_comment"))
        m_addHtmlComment = reinterpret_cast<TextFunction>(function);
    else if (name == QLatin1String("__tarnelprobe_clear_html_comment"))
        m_clearHtmlComment = function;
    else if (name == QLatin1String("__tarnelprobe_save"))
        m_save = function;
    else if (name == QLatin1String("__tarnelprobe_clear"))
        m_clear = function;
    else if (name == QLatin1String("__tarnelprobe_filename"))
        m_filename = reinterpret_cast<TextFunction>(function);
    else if (name == QLatin1String("__tarnelprobe_get_filename"))
        m_getFilename = reinterpret_cast<NameFunction>(function);
    else
        std::fprintf(stderr, "TarnelInterface: Trying to register nonexisting function '%s'\n",
                     name.toUtf8().constData());
}

void TarnelInterface::callError(const char *name)
{
    std::fprintf(stderr, "TarnelInterface: __tarnelprobe_%s() is not set by AUT\n", name);
}

namespace {
template<typename F, typename... A>
void callOrComplain(F function, const char *name, A... args)
{
    if (function)
        function(args...);
    else
        TarnelInterface::callError(name);
}
}

void TarnelInterface::testname(const char *name) { callOrComplain(m_testname, "testname", name); }
void TarnelInterface::teststate(const char *state) { callOrComplain(m_teststate, "teststate", state); }
void TarnelInterface::add_html_comment(const char *comment)
{
    callOrComplain(m_addHtmlComment, "add_html_comment", comment);
}
void TarnelInterface::clear_html_comment() { callOrComplain(m_clearHtmlComment, "clear_html_comment"); }
void TarnelInterface::save() { callOrComplain(m_save, "save"); }
void TarnelInterface::clear() { callOrComplain(m_clear, "clear"); }
void TarnelInterface::filename(const char *name) { callOrComplain(m_filename, "filename", name); }

std::string TarnelInterface::get_filename()
{
    if (!m_getFilename) {
        callError("get_filename");
        return std::string();
    }
    const char *name = m_getFilename();
    return name ? std::string(name) : std::string();
}

extern "C" void registertarnel(const TarnelInterface::entry_t *table, const char *name)
{
    TarnelInterface::instance()->registertarnel(table, name);
}
