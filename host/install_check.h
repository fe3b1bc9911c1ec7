// The check of an installation folder an operator runs before serving it
// (qnhttpd --check-install DIR), and its short form at start-up: settings
// whose values take their defaults, and files the pages need that are not
// there.
#pragma once
#include <string>
#include <vector>

// What a full check found, a line each ("missing: ..." or a setting's
// warning); empty when the folder is fit to serve. dir is on-disk (UTF-8).
std::vector<std::string> CheckInstallation(const std::string& dir);

// Only the missing files and folders, which start-up warns of; settings are
// reported by the requests that read them.
std::vector<std::string> FindMissingInstallationFiles(const std::string& dir);
