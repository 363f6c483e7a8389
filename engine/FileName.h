// FileName: file names as the system has them, any bytes, carried in a QString and back unchanged.
#pragma once

#include <QByteArray>
#include <QString>

namespace FileName {

// UTF-8 as text; each byte that is no UTF-8 becomes a lone surrogate U+DC80..U+DCFF, which
// toBytes() turns back into that byte.
QString fromBytes(const QByteArray& bytes);
QByteArray toBytes(const QString& name);

}  // namespace FileName
