#pragma once

#include <QByteArray>
#include <QString>

namespace ombrelis {

// Whether bytes hold the unit named name (capitals aside) as ombrelis-cli
// writes it now or wrote it in an earlier version, so that --unit may
// replace it: "unit NAME;", the unit's switches if any, "interface",
// "CONST", the key "cle" and the listing's constants as a listing reads,
// then nothing in the interface but the headings of decode() and of the
// messages' functions (those of its constants' names, without the "_"),
// and an implementation that reaches "end.". Blanks, line ends and
// comments aside; the decode() a version wrote is not compared, since it
// changes from one to the next. A unit of the program's own, which
// declares anything else in its interface, is not one.
bool isUnitWrittenByOmbrelis(const QByteArray &bytes, const QString &name);

} // namespace ombrelis
