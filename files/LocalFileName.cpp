/*
 * Turns a Qt file name into the bytes file calls take.
 */
#include "files/LocalFileName.h"

#include <QFile>

std::string localFileName(const QString &fileName)
{
    return QFile::encodeName(fileName).toStdString();
}
