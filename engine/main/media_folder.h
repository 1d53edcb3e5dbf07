// Where a program's media files are: the first candidate folder that holds a given file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folder of the running binary; empty when it cannot be read.
std::filesystem::path ExecutableFolder();

// The first of `candidates` that holds `marker`; empty when none does.
std::filesystem::path FindMediaFolder(const std::string& marker,
                                      const std::vector<std::filesystem::path>& candidates);
