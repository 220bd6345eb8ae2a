#include "ui/Ucode.h"

#include "ui_Ucode.h"

#include "base/failure.h"
#include "core/cipher.h"
#include "core/code_listing.h"
#include "core/display_content.h"
#include "core/listing_input.h"
#include "files/listing_file.h"
#include "settings/listing_choice.h"
#include "ui/anchors.h"
#include "ui/button_glyphs.h"
#include "ui/character_limit.h"
#include "ui/error_display.h"
#include "ui/form_placement.h"
#include "ui/hidden_text.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {

// The window's title and the text of Label2 are held only in enciphered form,
// so that they do not show in a plain-text scan of the program.
constexpr char CleInterne[] = "7A3F0C91";
constexpr auto CaptionCode = hiddenText(CleInterne, "Ombrelis : textes chiffrés en constantes Pascal");
constexpr auto Label2Code = hiddenText(CleInterne, "v " OMBRELIS_VERSION_LABEL);

QString revealed(const QByteArray &enciphered)
{
    return QString::fromUtf8(ombrelis::decode(QByteArray(CleInterne), enciphered));
}

// What the window says of a listing too large to reload, in its display's terms.
const QString MemoTooSmall = QStringLiteral("Le texte dépasse la capacité du mémo");

int choiceIndex(ombrelis::ListingForm strings)
{
    const auto &all = ombrelis::AllListingForms;
    return int(std::find(std::begin(all), std::end(all), strings) - std::begin(all));
}

QFont designFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TCodeForm::TCodeForm(const QString &codeFile, const QString &settingsFile, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TCodeForm>())
    , FormPlacement1(new FormPlacement(this, settingsFile))
    , m_codeFile(codeFile)
{
    ui->setupUi(this);
    FormPlacement1->setObjectName(QStringLiteral("FormPlacement1"));
    ui->ECle->setValidator(new CharacterLimit(ombrelis::MaxKeyCharacters, ui->ECle));
    offerListingForms();
    applyDesignLook();
    anchorControls();
    connectHandlers();
    ui->Edit1->setFocus();
}

TCodeForm::~TCodeForm() = default;

void TCodeForm::applyDesignLook()
{
    // The window takes the application's font, Arial. Where a family is
    // missing, the system's substitutes apply: Liberation Sans and Liberation
    // Mono, with the same metrics, for Arial and Courier New; Arial for MS
    // Sans Serif.
    ui->ECle->setFont(designFont(QStringLiteral("Arial"), 12));
    ui->Memo1->setFont(designFont(QStringLiteral("Courier New"), 13));
    ui->Label2->setFont(designFont(QStringLiteral("MS Sans Serif"), 13));

    QPalette memoPalette = ui->Memo1->palette();
    memoPalette.setColor(QPalette::Base, QColor(255, 255, 217));
    ui->Memo1->setPalette(memoPalette);
    QPalette labelPalette = ui->Label2->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::red);
    ui->Label2->setPalette(labelPalette);

    ui->BitBtn1->setIcon(okGlyph());
    ui->BitBtn2->setIcon(closeGlyph());
}

// The choices in the order of AllListingForms: an item's index is its
// place there.
void TCodeForm::offerListingForms()
{
    for (const ombrelis::ListingForm strings : ombrelis::AllListingForms) {
        QString title = ombrelis::listingFormTitle(strings);
        title[0] = title[0].toUpper();
        ui->ComboBox1->addItem(title);
    }
}

void TCodeForm::anchorControls()
{
    auto *anchors = new Anchors(this);
    const Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    for (QWidget *edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        anchors->anchor(edit, leftTopRight);
    anchors->anchor(ui->Memo1, leftTopRight | Qt::BottomEdge);
    for (QWidget *control : std::initializer_list<QWidget *>{ui->Label3, ui->ComboBox1})
        anchors->anchor(control, Qt::LeftEdge | Qt::BottomEdge);
    for (QWidget *control : std::initializer_list<QWidget *>{ui->BitBtn1, ui->Button1, ui->BitBtn3, ui->Label2, ui->BitBtn2})
        anchors->anchor(control, Qt::TopEdge | Qt::RightEdge);
}

void TCodeForm::connectHandlers()
{
    connect(ui->ECle, &QLineEdit::textChanged, this, &TCodeForm::ECleChange);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TCodeForm::CheckBox1Click);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TCodeForm::ComboBox1Change);
    connect(FormPlacement1, &FormPlacement::restoring, this, [this](const IniFile &ini) {
        // A choice the file does not hold, or cannot name, is the first.
        const auto stored = ombrelis::listingFormFromName(storedListingEncoding(ini).value_or(QString()));
        ui->ComboBox1->setCurrentIndex(choiceIndex(stored.value_or(ombrelis::ListingForm::Windows1252Strings)));
    });
    connect(FormPlacement1, &FormPlacement::saving, this,
            [this](IniFile &ini) { storeListingEncoding(ini, ombrelis::listingFormName(Chaines)); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TCodeForm::BitBtn1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TCodeForm::Button1Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TCodeForm::BitBtn3Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    for (QWidget *control : std::initializer_list<QWidget *>{ui->ECle, ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4,
                                                             ui->Edit5, ui->Memo1, ui->ComboBox1})
        control->installEventFilter(this);
}

bool TCodeForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        FormActivate();
    }
    return QWidget::event(event);
}

namespace {

// Focus coming back with the window (after another window or an error box)
// is no entering of the field: it must not throw the listing away.
bool entersField(const QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// An Alt combination that no control took as its shortcut (Alt+C while
// Copier is disabled) would type its letter into the focused field.
bool typesAltLetter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const bool alt = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
    return alt && !key->text().isEmpty() && key->text().front().isPrint();
}

} // namespace

bool TCodeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (typesAltLetter(event))
        return true;
    if (entersField(event) && qobject_cast<QLineEdit *>(watched))
        Edit1Enter();
    return QWidget::eventFilter(watched, event);
}

void TCodeForm::keyPressEvent(QKeyEvent *event)
{
    // Enter that the focused control does not use itself (the display and a
    // focused button do) presses OK, as it presses a dialog's default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier
        || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        pressDefaultButton();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCodeForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        FormPlacement1->save();
}

void TCodeForm::FormActivate()
{
    setWindowTitle(revealed(CaptionCode.enciphered()));
    ui->Label2->setText(revealed(Label2Code.enciphered()));
}

void TCodeForm::ECleChange(const QString &text)
{
    if (!text.isEmpty())
        Cle = text;
    ui->BitBtn1->setEnabled(!text.isEmpty());
}

// Focus entering the key field or any message field.
void TCodeForm::Edit1Enter()
{
    clearDisplay();
}

void TCodeForm::CheckBox1Click(bool checked)
{
    AjouteDecrypte = checked;
    clearDisplay();
}

void TCodeForm::ComboBox1Change(int index)
{
    if (index < 0)
        return;
    Chaines = ombrelis::AllListingForms[index];
    clearDisplay();
}

void TCodeForm::BitBtn1Click()
{
    const ombrelis::MessageSlots messages{ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text(),
                                          ui->Edit4->text(), ui->Edit5->text()};
    try {
        const ombrelis::ListingInput input =
            ombrelis::checkedListingInput(Cle, ombrelis::slotMessages(messages), Chaines);
        showDisplay(ombrelis::saveAndShow(input, AjouteDecrypte, m_codeFile));
        ui->Button1->setEnabled(true);
    } catch (const ombrelis::Failure &failure) {
        showFailure(failure.message(), this);
    }
}

void TCodeForm::Button1Click()
{
    ui->Memo1->selectAll();
    ui->Memo1->cut();
    ui->Button1->setEnabled(false);
}

void TCodeForm::BitBtn3Click()
{
    try {
        const QByteArray listing = ombrelis::readListingFile(m_codeFile);
        showDisplay(ombrelis::reloadDisplay(listing, ombrelis::reloadEncoding(listing, Chaines)));
    } catch (const ombrelis::Failure &failure) {
        showFailure(failure.kind() == ombrelis::Failure::Kind::TooLarge ? MemoTooSmall : failure.message(), this);
    }
}

void TCodeForm::pressDefaultButton()
{
    if (ui->BitBtn1->isEnabled())
        ui->BitBtn1->click();
}

void TCodeForm::clearDisplay()
{
    ui->Memo1->clear();
    ui->Button1->setEnabled(false);
}

// The display holds text up to a zero character, as the window's design has
// it. A line as long as a whole listing would freeze the display while it
// lays it out (its time grows with the square of the line's length); no
// listing has lines a tenth as long.
void TCodeForm::showDisplay(const QStringList &lines)
{
    constexpr qsizetype DisplayLineCapacity = 4096;
    const QStringList shown = ombrelis::displayBeforeZero(lines);
    const bool fits = std::all_of(shown.cbegin(), shown.cend(),
                                  [](const QString &line) { return line.size() <= DisplayLineCapacity; });
    if (!fits)
        throw ombrelis::Failure(ombrelis::Failure::Kind::TooLarge, MemoTooSmall);
    ui->Memo1->setPlainText(shown.join(u'\n'));
}
