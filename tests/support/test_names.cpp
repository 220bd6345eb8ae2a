/*
 * Replaces every byte that std::isalnum rejects with an underscore, so multibyte characters become
 * one underscore per byte.
 */
#include "support/test_names.h"

#include <cctype>

std::string testName(const char *what)
{
    std::string name(what);
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}
