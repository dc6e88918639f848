#pragma once

#include <QStringList>

// Date labels (DateLabel) of a day late in every month on every weekday,
// from which a box is made wide enough for any label of the locale.
QStringList DateLabelSamples();
