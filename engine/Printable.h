// Printable.h - bytes from files and the environment made safe to echo in
// a one-line message: nothing that could move a terminal's cursor, change
// its colours or break the line reaches stderr.
#ifndef ORLITH_PRINTABLE_H
#define ORLITH_PRINTABLE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace olt {

// Printable ASCII as it is, a backslash as "\\", every other byte as "\xNN";
// after `limit` input bytes the rest is cut and "..." follows.
std::string printable(std::string_view bytes, std::size_t limit = 80);

}  // namespace olt

#endif
