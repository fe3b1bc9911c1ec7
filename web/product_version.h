// The product's version as its pages and its web server show it.
#pragma once

inline constexpr char kProductVersion[] = "Version 1.0 pl 2";
