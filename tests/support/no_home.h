// A user with no home folder, for the cases of the program's folders: a user id with no
// entry in the password database, and the variables that name folders unset.
#pragma once
#include "platform/core_home.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <pwd.h>
#include <string>
#include <utility>
#include <vector>

// The first user id from 54321 on that has no entry in the password database.
inline long UserIdWithNoEntry()
{
    long uid = 54321;
    while (::getpwuid(uid_t(uid)))
        ++uid;
    return uid;
}

// For its life, the program runs for a user with no home: the variables unset and a user
// id with no entry in the password database; then both are as they were.
class UserWithNoHome {
public:
    explicit UserWithNoHome(std::initializer_list<const char*> variables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    {
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            ::unsetenv(name);
        }
        NXSetHomeUserForTest(UserIdWithNoEntry());
    }
    ~UserWithNoHome()
    {
        NXSetHomeUserForTest(-1);
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    UserWithNoHome(const UserWithNoHome&) = delete;
    UserWithNoHome& operator=(const UserWithNoHome&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};
