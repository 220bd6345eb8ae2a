#pragma once

#include <QValidator>

// Keeps a field to at most a number of characters, counted as the key's
// limit counts them (a character beyond the Basic Multilingual Plane is one,
// not the two UTF-16 units a field's maxLength would count): what is typed
// or pasted beyond them is cut, never in the middle of a character.
class CharacterLimit : public QValidator
{
public:
    CharacterLimit(qsizetype characters, QObject *parent);

    State validate(QString &input, int &position) const override;

private:
    qsizetype m_characters;
};
