#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// Y with the 26 letters A-Z lower-cased; every other byte is kept.
std::string Normal(std::string_view Y);

// Y with every blank removed, then A-Z lower-cased. Tabs and other bytes stay.
std::string Convert(std::string_view Y);

// A Windows path as the path part of a browser address: "\" becomes "/",
// ":" becomes "|", a "//" at the end loses one "/", and "/" goes in front.
// "C:\WINDOWS\SYSTEM" gives "/C|/WINDOWS/SYSTEM".
std::string Net(std::string Y);

}  // namespace tabulon
