// The installation folder: the modules find it through the registry value
// Target, the host through the same value or its --install option.
#pragma once
#include <string>

// The registry key under which Target lives.
extern const char kProductKey[];

// Sets Target to dir (a resolved UTF-8 path) for this process, in the form
// the modules read it. False with error set when dir has no code page 932
// form or the value cannot be handed on.
bool SetInstallFolder(const std::string& dir, std::string* error);

// The folder Target names, resolved; "" when it is unset or not a folder.
std::string InstallFolderFromRegistry();
