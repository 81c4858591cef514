/*
 * Replaces the global array new and delete to record when a watched block is freed. operator new[]
 * notes the thread's latest block, watchLast() puts it in a slot, and operator delete[] marks that
 * slot.
 */
#include "arrayblockwatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr int Capacity = 64;
std::atomic<void *> s_watched[Capacity];
std::atomic<bool> s_released[Capacity];
std::atomic<int> s_used{0};
thread_local void *t_lastBlock = nullptr;

} // namespace

// The replaceable forms; the nothrow ones of the library call these.
void *operator new[](std::size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    t_lastBlock = block;
    return block;
}

void operator delete[](void *block) noexcept
{
    if (block) {
        // The counter goes on rising when the slots are full, hence the cap.
        const int used = s_used.load() < Capacity ? s_used.load() : Capacity;
        for (int i = 0; i < used; ++i) {
            void *expected = block;
            // Clears the slot before the memory is freed, so a later block at the same address is
            // not mistaken for this one.
            if (s_watched[i].compare_exchange_strong(expected, nullptr))
                s_released[i] = true;
        }
    }
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    operator delete[](block);
}

namespace TestSupport {
namespace ArrayBlockWatch {

int watchLast()
{
    const int slot = s_used.fetch_add(1);
    if (slot >= Capacity)
        return -1;
    s_released[slot] = false;
    s_watched[slot] = t_lastBlock;
    return slot;
}

bool released(int block)
{
    return block >= 0 && block < Capacity && s_released[block];
}

} // namespace ArrayBlockWatch
} // namespace TestSupport
