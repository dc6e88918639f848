#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Renumbers the fonts and colours a piece of kept RTF refers to, for a piece
// written with tables other than the ones it was read with. Everything else
// is copied as it stands.
namespace RtfRemap {

QByteArray Remap(QByteArrayView rtf, const std::function<int(int)>& font,
                 const std::function<int(int)>& color);

} // namespace RtfRemap
