#pragma once

#include <ostream>
#include <string>

// A GoogleTest parameter name from a case's description ("line feed" gives
// "line_feed"), so that every case of a table reads well in CTest.
std::string testName(const char *what);

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `what` description.
struct NameFromWhat
{
    template<typename Info>
    std::string operator()(const Info &info) const
    {
        return testName(info.param.what);
    }
};

// Prints a case by its description, for CTest's names of table cases. A
// test file brings it in beside its cases with `using ::PrintTo;`.
template<typename Case>
    requires requires(const Case &c) { c.what; }
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.what;
}
