/*
 * Puts changes to the process environment and copies of it behind one mutex, because setenv and
 * its relatives may move the array while another thread walks it. Code that touches environ
 * directly is not covered.
 */
#include "common/environment.h"

#include <cstdlib>
#include <mutex>

extern char **environ;

namespace {
// Never destroyed: a thread may still start a program while the process exits.
std::mutex &environmentLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}
} // namespace

int setEnvironment(const char *name, const char *value)
{
    std::lock_guard<std::mutex> hold(environmentLock());
    return setenv(name, value, 1);
}

int unsetEnvironment(const char *name)
{
    std::lock_guard<std::mutex> hold(environmentLock());
    return unsetenv(name);
}

int putEnvironment(char *entry)
{
    std::lock_guard<std::mutex> hold(environmentLock());
    // putenv keeps the pointer itself, so entry must stay alive and unchanged while it is in the
    // environment.
    return putenv(entry);
}

std::vector<std::string> environmentCopy()
{
    std::lock_guard<std::mutex> hold(environmentLock());
    std::vector<std::string> copy;
    for (char **entry = environ; entry && *entry; ++entry)
        copy.emplace_back(*entry);
    return copy;
}
