// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/DialogWindow.h"

#include "platform/ui/Dispatcher.h"
#include "platform/ui/Icons.h"
#include "platform/ui/LineEditAccessible.h"
#include "platform/ui/ReportTableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UpDownControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>

namespace tessarin::ui {

namespace {

/** The text of a label without mnemonic markers ("&&" stays one '&'). */
QString StripMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the marker and copies the next character unread, so "&Key" gives "Key" and "A &&
        // B" gives "A & B". A single '&' at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

/** What a screen reader says for a control that a label names: the label's text without '&' and a closing ':'. */
QString LabelName(const QString& text)
{
    QString name = StripMnemonic(text).simplified();
    // Trims after each colon, so "Key :" becomes "Key". A text of colons alone becomes empty,
    // which the caller takes as no name.
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

/** Controls that show no text of their own that tells what they are for. */
bool NeedsLabel(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
    case ControlKind::ComboBox:
    case ControlKind::ComboBoxEdit:
    case ControlKind::ComboBoxIcons:
        return true;
    default:
        return false;
    }
}

// True when the vertical extents overlap by at least one unit. Rows that only touch do not count:
// y 10 with height 8 ends at 18, so a control at y 18 is on another row.
bool OnOneRow(const ControlTemplate& a, const ControlTemplate& b)
{
    return a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// Shared edges count as inside.
bool Encloses(const ControlTemplate& box, const ControlTemplate& c)
{
    return c.x >= box.x && c.y >= box.y && c.x + c.cx <= box.x + box.cx && c.y + c.cy <= box.y + box.cy;
}

// Decides both who may get the keyboard focus and who may take a waiting label's mnemonic; a kind
// listed here is passed over by the label.
bool IsFocusable(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Icon:
    case ControlKind::GroupBox:
    case ControlKind::ProgressBar:
    case ControlKind::UpDown:
        return false;
    default:
        return true;
    }
}

// Links that are not local files are left out, so a drag of web addresses gives an empty list,
// which the drop filter takes as no file drag.
std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

} // namespace

// Sets up only the window itself; the controls are made by Initialise, which must be called
// afterwards. The handler may be null, and the window then falls back to plain QDialog behaviour
// for closing, accepting and rejecting.
DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, QWidget* parent, IDialogHandler* handler)
    : QDialog(parent), m_template(dialogTemplate), m_handler(handler),
      m_child((dialogTemplate.style & dialogstyle::Child) != 0)
{
    Dispatcher::Install();
    InstallLineEditAccessible();
    if (m_child) {
        setWindowFlags(Qt::Widget);
    } else {
        // CustomizeWindowHint turns off the default title bar buttons, so only those the template
        // asks for appear.
        Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (dialogTemplate.style & dialogstyle::SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (dialogTemplate.style & dialogstyle::MinimizeBox)
            flags |= Qt::WindowMinimizeButtonHint;
        if (dialogTemplate.style & dialogstyle::MaximizeBox)
            flags |= Qt::WindowMaximizeButtonHint;
        setWindowFlags(flags);
        setWindowTitle(QString::fromUtf8(dialogTemplate.title ? dialogTemplate.title : ""));
    }
    if (dialogTemplate.fontPointSize > 0) {
        QFont f = font();
        f.setPointSize(dialogTemplate.fontPointSize);
        setFont(f);
    }
    // Must come after the font is set, because the units are measured from it and every control's
    // place is computed from them.
    ComputeBaseUnits();
}

DialogWindow::~DialogWindow()
{
    if (m_handler) {
        IDialogHandler* handler = m_handler;
        // Cleared before the call, so anything that reaches back into the window during
        // HandleDestroyed finds no handler and is not reported to it.
        m_handler = nullptr;
        handler->HandleDestroyed();
    }
}

void DialogWindow::ComputeBaseUnits()
{
    // The horizontal base unit is the average width of the 52 letters, rounded to the nearest pixel; the vertical
    // one is the font's height.
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer rounding of width / 52: 390 pixels give 390 / 26 = 15, then (15 + 1) / 2 = 8. The
    // floor of 1 keeps controls from collapsing to nothing.
    m_baseX = std::max(1, (width / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

// The part of the screen a window's content may fill once its frame is taken off. Without a window
// or screen the result is a null rectangle, which FitIntoArea takes as no limit.
QRect AvailableClientArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return QRect();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    QMargins margins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    // The real frame is known only once the native window exists and its frame differs from its
    // content; until then the style's title bar height and border width serve as an estimate.
    if (window->testAttribute(Qt::WA_WState_Created) && frame != client)
        margins = QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    return screen->availableGeometry() - margins;
}

QRect FitIntoArea(const QRect& geometry, const QRect& area, QSize minimum)
{
    // A window that fits keeps its place: where its frame goes is the window manager's business.
    if (!area.isValid() || (geometry.width() <= area.width() && geometry.height() <= area.height()))
        return geometry;
    // The minimum is applied last, so it wins over the area: the window may stay larger than the
    // screen, but not smaller than its content needs.
    const QSize size = geometry.size().boundedTo(area.size()).expandedTo(minimum);
    // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1279 and a
    // window of 1600 at 200, the width becomes 1280 and the left edge min(200, 0) = 0. The outer
    // max keeps the left edge on screen when the minimum is wider than the area.
    const int left = std::max(area.left(), std::min(geometry.left(), area.right() + 1 - size.width()));
    const int top = std::max(area.top(), std::min(geometry.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

QRect DialogWindow::MapDialogRect(int x, int y, int cx, int cy) const
{
    // Four horizontal units make one base width and eight vertical units one base height. With
    // base units 8 and 16, the rectangle (7, 7, 50, 14) becomes (14, 14, 100, 28). Divisions cut
    // off the fraction.
    return QRect(x * m_baseX / 4, y * m_baseY / 8, cx * m_baseX / 4, cy * m_baseY / 8);
}

bool DialogWindow::Initialise()
{
    // Template order matters: radio groups, up-down arrows and label mnemonics all depend on the
    // control created just before or after.
    for (const ControlTemplate& control : m_template.controls)
        CreateControl(control);
    // Labels that no control follows keep their text without mnemonic markers.
    if (m_pendingBuddyLabel) {
        auto* label = static_cast<QLabel*>(m_pendingBuddyLabel);
        label->setText(StripMnemonic(label->text()));
        m_pendingBuddyLabel = nullptr;
    }
    const QRect client = MapDialogRect(0, 0, m_template.cx, m_template.cy);
    resize(client.size());
    if (!m_child && !(m_template.style & dialogstyle::Resizable))
        setFixedSize(client.size());
    if (!m_child && (m_template.style & dialogstyle::Center) && parentWidget()) {
        // Measured against the owner's top-level window, so a parent that is itself a page still
        // centres the dialog on the whole window.
        const QRect ref = parentWidget()->window()->frameGeometry();
        move(ref.left() + (ref.width() - width()) / 2, ref.top() + (ref.height() - height()) / 2);
    }
    bool result = true;
    // m_initialised is still false here, so filling the controls does not come back to the handler
    // as commands, notifications or size calls.
    if (m_handler)
        result = m_handler->HandleInitDialog();
    // Runs after the handler, so that label texts it changed are used and accessible names it set
    // are kept.
    NameControlsAfterLabels();
    m_initialised = true;
    if (m_handler && !m_child && (m_template.style & dialogstyle::Resizable)) {
        // The handler raises the proposed size to what it needs, so proposing 1 x 1 yields its
        // smallest size.
        QSize minimum(1, 1);
        m_handler->HandleSizing(minimum);
        setMinimumSize(minimum);
        // A main window's template or saved size made for a larger screen is cut to this one; a dialog stays
        // centred on its owner.
        if (!parentWidget())
            setGeometry(FitIntoArea(geometry(), AvailableClientArea(this), minimumSize()));
    }
    return result;
}

void DialogWindow::NameControlsAfterLabels()
{
    // As the system names a dialog's controls for screen readers: the label just before a control in the
    // template names it, and so does a label further back on its row with only such controls in between ("Key",
    // then the key's format and the key). Without one, the innermost group box around it names it.
    const std::span<const ControlTemplate> controls = m_template.controls;
    // Initialise creates the template's controls first and in order, so m_order[i] belongs to
    // controls[i]; widgets added later lie beyond this count.
    const std::size_t count = std::min(controls.size(), m_order.size());
    const auto hasBuddyLabel = [this](const QWidget* control) {
        return std::any_of(m_order.begin(), m_order.end(), [control](QWidget* w) {
            const auto* label = qobject_cast<QLabel*>(w);
            return label && label->buddy() == control;
        });
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!NeedsLabel(controls[i].kind))
            continue;
        QLabel* label = nullptr;
        // Walks back from the control; the unsigned index is tested before it is lowered, so the
        // loop ends cleanly after 0.
        for (std::size_t j = i; j-- > 0;) {
            if (controls[j].kind == ControlKind::Label) {
                // A label directly before the control counts wherever it stands, such as above the
                // field; one further back must share the row. Either way the first label met ends
                // the search.
                if (j + 1 == i || OnOneRow(controls[j], controls[i]))
                    label = qobject_cast<QLabel*>(m_order[j]);
                break;
            }
            // A button, check box or other kind in between, or a field on another row, cuts the
            // control off from labels further back.
            if (!NeedsLabel(controls[j].kind) || !OnOneRow(controls[j], controls[i]))
                break;
        }
        QString name;
        if (label) {
            // A label whose text comes out empty leaves the control without a name; the group box
            // is not tried in that case.
            name = LabelName(label->text());
        } else {
            const ControlTemplate* box = nullptr;
            // The innermost box is the enclosing one with the smallest area; of two equal ones the
            // first in the template stays.
            for (const ControlTemplate& c : controls)
                if (c.kind == ControlKind::GroupBox && Encloses(c, controls[i]) &&
                    (!box || c.cx * c.cy < box->cx * box->cy))
                    box = &c;
            if (box)
                name = LabelName(QString::fromUtf8(box->text ? box->text : ""));
        }
        if (name.isEmpty())
            continue;
        QWidget* control = m_order[i];
        // A buddy also lends the label's mnemonic and gives the relation that screen readers read on Linux for a
        // combo box, whose name there is its current text. A name the control already has stays.
        if (label && !label->buddy() && !hasBuddyLabel(control))
            label->setBuddy(control);
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(name);
        auto* combo = qobject_cast<QComboBox*>(control);
        if (combo && combo->lineEdit() && combo->lineEdit()->accessibleName().isEmpty())
            combo->lineEdit()->setAccessibleName(name);
        // A drop-down list is named on Linux by its current item, and the toolkit links it only to a label whose
        // buddy it is, not to a group box beside it: a hidden label with the box's title gives it the link that
        // the lists with a label have. (An editable list's field carries the name and takes the focus.)
        if (combo && !combo->lineEdit() && !label && !hasBuddyLabel(control)) {
            // With a buddy set, a label reads '&' as a mnemonic marker, so each one is doubled to
            // stay plain text: "A & B" is passed as "A && B". The window owns the label.
            auto* title = new QLabel(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")), this);
            title->hide();
            title->setBuddy(control);
        }
    }
}

QWidget* DialogWindow::CreateControl(const ControlTemplate& control)
{
    return CreateControlAt(control, MapDialogRect(control.x, control.y, control.cx, control.cy));
}

// Builds the widget for its kind, then applies what all kinds share: place, name, focus, state,
// label link, bookkeeping and signals. The widget joins m_order only near the end, so during the
// switch m_order.back() is still the previous control.
QWidget* DialogWindow::CreateControlAt(const ControlTemplate& control, const QRect& pixels)
{
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    const std::uint32_t s = control.style;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(this);
        if (s & style::IconButton)
            b->setToolTip(StripMnemonic(text));
        else
            b->setText(text);
        b->setFlat(s & style::Flat);
        // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter would
        // then press whichever has the focus; only the template's default button keeps that.
        b->setAutoDefault(control.kind == ControlKind::DefPushButton);
        b->setDefault(control.kind == ControlKind::DefPushButton);
        widget = b;
        break;
    }
    case ControlKind::CheckBox:
        if (s & style::PushLike) {
            auto* b = new QPushButton(this);
            if (s & style::IconButton)
                b->setToolTip(StripMnemonic(text));
            else
                b->setText(text);
            b->setCheckable(true);
            b->setFlat(s & style::Flat);
            b->setAutoDefault(false);
            widget = b;
        } else {
            widget = new QCheckBox(text, this);
        }
        break;
    case ControlKind::RadioButton: {
        // Exclusive within its button group (the group wins over the parent-wide rule); left auto-exclusive so
        // that screen readers announce a radio button rather than a check box.
        auto* r = new QRadioButton(text, this);
        const bool previousIsRadio = !m_order.empty() && qobject_cast<QRadioButton*>(m_order.back());
        // A new group starts at the Group flag and also after any other kind of control, so two
        // runs of radio buttons split by a label are independent even without the flag.
        if (!m_radioGroup || (s & style::Group) || !previousIsRadio) {
            m_radioGroup = new QButtonGroup(this);
            m_radioGroup->setExclusive(true);
        }
        m_radioGroup->addButton(r);
        widget = r;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, this);
        break;
    case ControlKind::Label: {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        Qt::Alignment a = Qt::AlignTop;
        a |= (s & style::Center) ? Qt::AlignHCenter : (s & style::Right) ? Qt::AlignRight : Qt::AlignLeft;
        l->setAlignment(a);
        l->setWordWrap(true);
        if (s & style::Border)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = l;
        break;
    }
    case ControlKind::Icon: {
        auto* l = new QLabel(this);
        if (text.startsWith('#')) {
            // The icon is square and fits the shorter side, but is never asked for below 16
            // pixels: a 40 x 20 control gets 20.
            const int side = std::max(16, std::min(pixels.width(), pixels.height()));
            l->setPixmap(LoadIconById(text.mid(1).toInt()).pixmap(side, side));
        }
        widget = l;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, this);
        e->setReadOnly(s & style::ReadOnly);
        if (s & style::Password)
            e->setEchoMode(QLineEdit::Password);
        // Checks what the user types; text set by the program is not filtered. The pattern also
        // allows an empty field and puts no limit on the length.
        if (s & style::Number)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setAlignment((s & style::Center) ? Qt::AlignHCenter : (s & style::Right) ? Qt::AlignRight : Qt::AlignLeft);
        widget = e;
        break;
    }
    case ControlKind::MultiLineEdit: {
        if (s & style::ReadOnly) {
            // Read-only boxes show results of tens of megabytes: a light view instead of a text document.
            auto* v = new TextView(this);
            v->SetWrap(!(s & style::AutoHScroll));
            v->SetText(text.toStdString());
            widget = v;
            break;
        }
        auto* e = new QPlainTextEdit(text, this);
        e->setReadOnly(s & style::ReadOnly);
        e->setLineWrapMode((s & style::AutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Tab moves on to the next control instead of entering a tab character.
        e->setTabChangesFocus(true);
        widget = e;
        break;
    }
    case ControlKind::ComboBox:
    case ControlKind::ComboBoxEdit:
    case ControlKind::ComboBoxIcons: {
        auto* c = new QComboBox(this);
        c->setEditable(control.kind == ControlKind::ComboBoxEdit);
        if (s & style::Sort)
            c->setInsertPolicy(QComboBox::InsertAlphabetically);
        c->setMaxVisibleItems(20);
        widget = c;
        break;
    }
    case ControlKind::ListView: {
        auto* v = new ReportTableView(this);
        v->SetControlId(control.id);
        v->SetCheckBoxes(s & style::CheckBoxes);
        v->SetSingleSelection(s & style::SingleSel);
        v->setShowGrid(s & style::GridLines);
        widget = v;
        break;
    }
    case ControlKind::TabControl:
        widget = new QTabWidget(this);
        break;
    case ControlKind::ProgressBar: {
        auto* p = new QProgressBar(this);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        widget = p;
        break;
    }
    case ControlKind::UpDown: {
        auto* u = new UpDownControl(this);
        // The buddy is the control created just before; when that is not a line edit the cast
        // gives null and the arrows get no buddy.
        if (!m_order.empty())
            u->SetBuddy(qobject_cast<QLineEdit*>(m_order.back()));
        widget = u;
        break;
    }
    case ControlKind::Link: {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Keeps Qt from opening the link itself, so that linkActivated is emitted and the click
        // reaches the handler.
        l->setOpenExternalLinks(false);
        widget = l;
        break;
    }
    }

    QRect r = pixels;
    if (qobject_cast<QComboBox*>(widget)) {
        // A combo's template height includes its drop-down list; the closed box has the font's height.
        r.setHeight(widget->sizeHint().height());
    }
    widget->setGeometry(r);
    // Controls with kStaticId all become "id_-1", so this name is unique only for controls with an
    // id of their own.
    widget->setObjectName(QStringLiteral("id_%1").arg(control.id));
    // Three cases: kinds that never take the focus, and links without TabStop, get none; other
    // controls without TabStop take it by click only; those with TabStop keep their widget's
    // default.
    if (!IsFocusable(control.kind) || (control.kind == ControlKind::Link && !(s & style::TabStop)))
        widget->setFocusPolicy(Qt::NoFocus);
    else if (!(s & style::TabStop))
        widget->setFocusPolicy(Qt::ClickFocus);
    if (s & style::Disabled)
        widget->setEnabled(false);
    // The explicit show matters for a control added to a window already on screen, where Qt leaves
    // new children hidden.
    if (s & style::Hidden)
        widget->hide();
    else
        widget->show();

    // A label with a mnemonic lends it to the next control that can take the focus.
    if (m_pendingBuddyLabel && IsFocusable(control.kind)) {
        static_cast<QLabel*>(m_pendingBuddyLabel)->setBuddy(widget);
        m_pendingBuddyLabel = nullptr;
    }
    if (control.kind == ControlKind::Label) {
        // Another label came before any control could take the waiting one. A QLabel without a
        // buddy shows '&' literally, so the marker is removed: "&Name" becomes "Name".
        if (m_pendingBuddyLabel) {
            auto* previous = static_cast<QLabel*>(m_pendingBuddyLabel);
            previous->setText(StripMnemonic(previous->text()));
            m_pendingBuddyLabel = nullptr;
        }
        if (text.contains('&'))
            m_pendingBuddyLabel = widget;
    }

    // Controls without an id cannot be looked up, and when an id is used twice the later control
    // wins. The reverse map below has an entry for both.
    if (control.id != kStaticId)
        m_byId[control.id] = widget;
    m_idOf[widget] = control.id;
    m_order.push_back(widget);
    if (s & style::Group)
        m_groupStarts.push_back(widget);
    // Connected last, so texts and values set while building the widget emit nothing to the
    // handler.
    ConnectControl(widget, control);
    return widget;
}

// Translates each widget's Qt signal into the command or notification code the handler expects.
// The id is captured by value, and using the window as context ends the connections with it.
void DialogWindow::ConnectControl(QWidget* widget, const ControlTemplate& control)
{
    const int id = control.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Covers push buttons, check boxes and radio buttons alike. A click reports here, but
        // setChecked from the program does not.
        connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id, BN_CLICKED); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // textChanged also fires when the program sets the text, so a handler that writes to an
        // edit gets EN_CHANGE for its own change.
        connect(edit, &QLineEdit::textChanged, this, [this, id] { Command(id, EN_CHANGE); });
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(multi, &QPlainTextEdit::textChanged, this, [this, id] { Command(id, EN_CHANGE); });
    } else if (auto* view = qobject_cast<TextView*>(widget)) {
        connect(view, &TextView::textChanged, this, [this, id] { Command(id, EN_CHANGE); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Only a choice by the user emits activated, and only typing emits textEdited; a selection
        // or text set by the program sends no command.
        connect(combo, &QComboBox::activated, this, [this, id] { Command(id, CBN_SELCHANGE); });
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, id] { Command(id, CBN_EDITCHANGE); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        connect(tabs, &QTabWidget::currentChanged, this, [this, id, tabs] {
            // The header lives on the stack, so the handler may use it only during the call. Page
            // changes made by the program are reported too.
            NotifyHeader header{tabs, id, TCN_SELCHANGE};
            Notify(header);
        });
    } else if (control.kind == ControlKind::Link) {
        auto* label = static_cast<QLabel*>(widget);
        connect(label, &QLabel::linkActivated, this, [this, id, label](const QString& link) {
            LinkNotify notify;
            notify.from = label;
            notify.idFrom = id;
            notify.code = kLinkClick;
            // The link's href travels as UTF-8; the handler recognises the larger structure by the
            // code kLinkClick.
            notify.url = link.toStdString();
            Notify(notify);
        });
    }
}

QWidget* DialogWindow::Control(int id) const
{
    // Null for an unknown id and for kStaticId, which is not entered in this map.
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

int DialogWindow::ControlId(const QWidget* control) const
{
    // A widget this window did not create gives kStaticId as well, the same as a control without
    // an id.
    auto it = m_idOf.find(control);
    return it == m_idOf.end() ? kStaticId : it->second;
}

bool DialogWindow::StartsGroup(const QWidget* control) const
{
    return std::find(m_groupStarts.begin(), m_groupStarts.end(), control) != m_groupStarts.end();
}

namespace {

/**
 * Files dragged over any control of a window that accepts files are that window's drop, also over controls
 * that take text drops of their own (edits) and over the pages it holds: the nearest window that accepts
 * files gets them.
 */
class FileDropFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        // The filter sits on the application and sees the events of all its objects, so everything
        // but drags over widgets leaves here first.
        if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        DialogWindow* target = nullptr;
        // Starts at the widget itself and climbs, so a page that accepts files comes before the
        // window around it, and one that does not passes them on.
        for (QWidget* w = widget; w && !target; w = w->parentWidget()) {
            auto* d = qobject_cast<DialogWindow*>(w);
            if (d && d->AcceptsFiles())
                target = d;
        }
        if (!target)
            return false;
        // Drag-enter and drag-move events derive from QDropEvent in Qt, so one cast serves all
        // three types.
        auto* drop = static_cast<QDropEvent*>(event);
        const auto paths = LocalFiles(drop->mimeData());
        // A drag without local files goes on as usual, which leaves dropping text into an edit
        // working.
        if (paths.empty())
            return false;
        // Enter and move must be accepted too, or Qt would not deliver the drop that follows.
        drop->acceptProposedAction();
        if (type == QEvent::Drop)
            target->DeliverDrop(paths, widget->mapTo(target, drop->position().toPoint()));
        // Stops the event here, so the control under the pointer does not also insert the paths as
        // text.
        return true;
    }
};

} // namespace

void DialogWindow::SetAcceptFiles(bool accept)
{
    // One filter serves all windows. The application owns it, and QPointer turns null when it is
    // deleted, so a later application object gets a new filter. It stays when a window stops
    // accepting files, since AcceptsFiles is asked at each event.
    static QPointer<FileDropFilter> filter;
    if (accept && !filter && QCoreApplication::instance()) {
        filter = new FileDropFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    m_acceptFiles = accept;
    setAcceptDrops(accept);
}

void DialogWindow::DeliverDrop(const std::vector<std::string>& paths, QPoint pos)
{
    // Files dropped before Initialise has finished are discarded.
    if (m_handler && m_initialised)
        m_handler->HandleDropFiles(paths, pos);
}

void DialogWindow::EndDialog(int result)
{
    // Set first: from here on closeEvent, reject and accept act directly instead of asking the
    // handler again.
    m_ending = true;
    if (m_modalRun) {
        // The modal loop returns result (at once when it has not started); its runner deletes the window.
        setResult(result);
        // When the handler ends the dialog from HandleInitDialog there is no loop yet; the stored
        // result is then picked up by RunModal.
        if (m_inModalLoop)
            done(result);
        return;
    }
    if (m_child)
        hide();
    else
        done(result);
    // Deferred because this is often reached from one of the window's own signals, whose code
    // still has to return through it.
    deleteLater();
}

std::intptr_t DialogWindow::SendMessageToHandler(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!m_handler)
        return 1;
    return m_handler->HandleMessage(message, wParam, lParam);
}

void DialogWindow::PostMessageToHandler(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The two parameters are copied as numbers; if one carries a pointer, what it points to must
    // live until the handler has run.
    Dispatcher::Post(m_life.Token(),
                     [this, message, wParam, lParam] { SendMessageToHandler(message, wParam, lParam); });
}

DialogWindow* DialogWindow::Of(QWidget* widget)
{
    // The widget itself counts, and the nearest window wins: for a control in a page this is the
    // page, not the dialog around it.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* d = qobject_cast<DialogWindow*>(w))
            return d;
    return nullptr;
}

std::intptr_t DialogWindow::Notify(const NotifyHeader& header)
{
    // Notifications are answered with 0 until Initialise has run the handler's setup.
    if (!m_handler || !m_initialised)
        return 0;
    return m_handler->HandleNotify(header);
}

void DialogWindow::Command(int id, int code)
{
    // Drops the commands that controls emit while HandleInitDialog fills them.
    if (m_handler && m_initialised)
        m_handler->HandleCommand(id, code);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    if (m_ending || !m_handler) {
        event->accept();
        return;
    }
    // The window stays unless the handler closes it (EndDialog).
    event->ignore();
    m_handler->HandleCloseRequest();
}

void DialogWindow::reject()
{
    // QDialog calls this for Escape. While the dialog is still open the handler gets IDCANCEL as
    // if a button had been clicked, even if the template has no such button, and it decides
    // whether to call EndDialog.
    if (m_ending || !m_handler) {
        QDialog::reject();
        return;
    }
    Command(IDCANCEL, BN_CLICKED);
}

void DialogWindow::accept()
{
    // The counterpart of reject with IDOK: nothing closes until the handler ends the dialog.
    if (m_ending || !m_handler) {
        QDialog::accept();
        return;
    }
    Command(IDOK, BN_CLICKED);
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape in a page belongs to the window that holds it.
    if (m_child && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // An ignored key event goes on to the parent widget; QDialog's own handling would reject
        // the page instead.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_handler || !m_initialised)
        return;
    // Spontaneous events come from the window system, such as the user dragging the border; sizes
    // set by the program are not put to the handler for approval.
    if (!m_child && (m_template.style & dialogstyle::Resizable) && event->spontaneous()) {
        QSize proposed = event->size();
        m_handler->HandleSizing(proposed);
        // The handler can only enlarge. If the user drags to 300 x 200 and it asks for 400 x 200,
        // the minimum rises to at least that and the window grows back; the resize brings its own
        // event, which then reports the size.
        if (proposed.width() > event->size().width() || proposed.height() > event->size().height()) {
            setMinimumSize(proposed.expandedTo(minimumSize()));
            resize(proposed.expandedTo(event->size()));
            return;
        }
    }
    // Minimised is tested first, because a maximised window that is minimised carries both states.
    const int type = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    m_handler->HandleSize(type, event->size());
}

void DialogWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_handler && m_initialised)
        m_handler->HandleActivate(isActiveWindow());
}

void DialogWindow::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the event, so a press in a page also travels on to the window that
    // holds it. Positions are relative to the window that reports them.
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && m_handler && m_initialised)
        m_handler->HandleMouse(MouseEvent::LeftButtonDown, event->buttons(), event->position().toPoint());
}

void DialogWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_handler && m_initialised)
        m_handler->HandleMouse(MouseEvent::LeftButtonUp, event->buttons(), event->position().toPoint());
}

void DialogWindow::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    // Unless mouse tracking is on, moves arrive only while a button is held.
    if (m_handler && m_initialised)
        m_handler->HandleMouse(MouseEvent::Move, event->buttons(), event->position().toPoint());
}

void DialogWindow::focusOutEvent(QFocusEvent* event)
{
    QDialog::focusOutEvent(event);
    // There is no mouse data here; the button and position are placeholders. The call lets the
    // handler drop a drag in progress.
    if (m_handler && m_initialised)
        m_handler->HandleMouse(MouseEvent::FocusLost, Qt::NoButton, QPoint());
}

int DialogWindow::RunModal()
{
    // The handler may have ended the dialog during its setup; running the loop now would show a
    // window that nobody closes again.
    if (m_ending)
        return result();
    // Tells EndDialog that a loop is running which done() must end.
    m_inModalLoop = true;
    const int result = exec();
    m_inModalLoop = false;
    return result;
}

} // namespace tessarin::ui
