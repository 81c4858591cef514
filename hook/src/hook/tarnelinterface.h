#ifndef WEXEL_TARNELINTERFACE_H
#define WEXEL_TARNELINTERFACE_H

#include <QtCore/QString>

#include <string>

// The coverage runtime of an instrumented application hands its function
// table to the hook through this table; without one every call only prints
// a notice.
class TarnelInterface
{
public:
    struct entry_t
    {
        const char *name;
        void (*function)();
    };

    static TarnelInterface *instance();

    // Entries up to the one with a null name; later tables overwrite the
    // pointers they name and keep the others.
    void registertarnel(const entry_t *table, const char *name);
    void insert(const QString &name, void (*function)());
    bool registered() const { return m_registered; }

    void testname(const char *name);
    void teststate(const char *state);
    void add_html_comment(const char *comment);
    void clear_html_comment();
    void save();
    void clear();
    void filename(const char *name);
    std::string get_filename();

    static void callError(const char *name);

private:
    TarnelInterface() = default;

    using TextFunction = void (*)(const char *);
    using PlainFunction = void (*)();
    using NameFunction = const char *(*)();

    bool m_registered = false;
    TextFunction m_testname = nullptr;
    TextFunction m_teststate = nullptr;
    TextFunction m_addHtmlComment = nullptr;
    PlainFunction m_clearHtmlComment = nullptr;
    PlainFunction m_save = nullptr;
    PlainFunction m_clear = nullptr;
    TextFunction m_filename = nullptr;
    NameFunction m_getFilename = nullptr;
};

extern "C" void registertarnel(const TarnelInterface::entry_t *table, const char *name);

#endif // WEXEL_TARNELINTERFACE_H
