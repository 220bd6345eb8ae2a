#include "ui/character_limit.h"

#include <algorithm>

CharacterLimit::CharacterLimit(qsizetype characters, QObject *parent)
    : QValidator(parent)
    , m_characters(characters)
{
}

QValidator::State CharacterLimit::validate(QString &input, int &position) const
{
    qsizetype units = 0;
    for (qsizetype counted = 0; counted < m_characters && units < input.size(); ++counted)
        units += input[units].isHighSurrogate() && units + 1 < input.size() && input[units + 1].isLowSurrogate() ? 2 : 1;
    if (units < input.size()) {
        input.truncate(units);
        position = std::min(position, int(units));
    }
    return Acceptable;
}
