#pragma once

#include <QStringList>

namespace ombrelis {

// The Pascal source of decode(), shown after a listing on request so that a
// program built from the listing can recover its texts. It must stay the
// exact counterpart of ombrelis::decode().
QStringList DecoderLines();

} // namespace ombrelis
