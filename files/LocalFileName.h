#pragma once

#include <QString>
#include <string>

// The file name as the file system spells it (Qt's encoding of file names); the messages show it
// as given.
std::string localFileName(const QString &fileName);
