#ifndef TAVLO_TESTS_FAKEHOSTRESOLVER_H
#define TAVLO_TESTS_FAKEHOSTRESOLVER_H

// Answers the hook's name lookups from a table, so that no test asks a name
// server. Installed for its lifetime.

#include "fhostresolver.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <cstring>

class FakeHostResolver : public FHostResolver
{
public:
    FakeHostResolver() { FHostResolver::setCurrent(this); }
    ~FakeHostResolver() override { FHostResolver::setCurrent(nullptr); }

    // Numeric addresses, in the order to answer; "unix" gives an entry of a
    // family the lookup must skip. A name without entries fails with EAI_NONAME.
    void add(const QByteArray &host, const QList<QByteArray> &addresses) { m_table[host] = addresses; }

    int lastFamily = -1;

    int getAddressInfo(const char *host, const addrinfo *hints, addrinfo **result) override
    {
        lastFamily = hints ? hints->ai_family : -1;
        *result = nullptr;
        if (!m_table.contains(host))
            return EAI_NONAME;
        addrinfo **tail = result;
        for (const QByteArray &text : m_table.value(host)) {
            auto *entry = new addrinfo;
            std::memset(entry, 0, sizeof *entry);
            entry->ai_socktype = SOCK_STREAM;
            if (text == "unix") {
                auto *un = new sockaddr_un;
                std::memset(un, 0, sizeof *un);
                un->sun_family = AF_UNIX;
                entry->ai_family = AF_UNIX;
                entry->ai_addr = reinterpret_cast<sockaddr *>(un);
                entry->ai_addrlen = sizeof *un;
            } else if (text.contains(':')) {
                auto *in6 = new sockaddr_in6;
                std::memset(in6, 0, sizeof *in6);
                in6->sin6_family = AF_INET6;
                ::inet_pton(AF_INET6, text.constData(), &in6->sin6_addr);
                entry->ai_family = AF_INET6;
                entry->ai_addr = reinterpret_cast<sockaddr *>(in6);
                entry->ai_addrlen = sizeof *in6;
            } else {
                auto *in = new sockaddr_in;
                std::memset(in, 0, sizeof *in);
                in->sin_family = AF_INET;
                ::inet_pton(AF_INET, text.constData(), &in->sin_addr);
                entry->ai_family = AF_INET;
                entry->ai_addr = reinterpret_cast<sockaddr *>(in);
                entry->ai_addrlen = sizeof *in;
            }
            *tail = entry;
            tail = &entry->ai_next;
        }
        return 0;
    }

    void freeAddressInfo(addrinfo *list) override
    {
        while (list) {
            addrinfo *next = list->ai_next;
            if (list->ai_family == AF_UNIX)
                delete reinterpret_cast<sockaddr_un *>(list->ai_addr);
            else if (list->ai_family == AF_INET6)
                delete reinterpret_cast<sockaddr_in6 *>(list->ai_addr);
            else
                delete reinterpret_cast<sockaddr_in *>(list->ai_addr);
            delete list;
            list = next;
        }
    }

private:
    QMap<QByteArray, QList<QByteArray>> m_table;
};

#endif // TAVLO_TESTS_FAKEHOSTRESOLVER_H
