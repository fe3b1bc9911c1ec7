// The declarations of a mail's style attribute that only format text and
// tables. A declaration is kept when its property is a known formatting one
// and its value holds no escape, comment, brace, '@' or '<', and calls no
// function other than rgb(), rgba(), hsl() and hsla(): so no url(), image(),
// expression() or binding can load or run anything, and no position can lay
// the mail over the page.
#pragma once
#include <string>

// The kept declarations of style (Shift_JIS bytes) as "name: value; ...";
// empty when none is left.
std::string FilterStyleAttribute(const std::string& style);
