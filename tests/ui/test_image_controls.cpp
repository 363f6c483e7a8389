// The picture-based controls: transport button states, panel toggles and background pictures.
#include "ActionButton.h"
#include "ImageExpand.h"
#include "poeImagem.h"

#include <QAccessible>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Each picture is one plain colour, so the colour on show names the picture.
const QList<QPair<QString, QColor>> kPictures = {
    {QStringLiteral("enable"), QColor(255, 0, 0)},   {QStringLiteral("disable"), QColor(128, 128, 128)},
    {QStringLiteral("over"), QColor(0, 0, 255)},     {QStringLiteral("click"), QColor(255, 255, 0)},
    {QStringLiteral("active"), QColor(0, 255, 0)},   {QStringLiteral("expand"), QColor(0, 255, 255)},
    {QStringLiteral("collapse"), QColor(255, 0, 255)},
};

// Names the picture a label shows by its top-left pixel. It returns "none" when no pixmap is set
// and "unknown" when the colour matches no entry. Scaled pictures still match, because each source
// image is a single colour throughout.
QString shownPicture(const QLabel &label)
{
    // The ReturnByValue overload hands back a copy, which is null when the label has no pixmap.
    const QPixmap pixmap = label.pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return QStringLiteral("none");
    const QColor colour = pixmap.toImage().pixelColor(0, 0);
    for (const auto &picture : kPictures) {
        if (picture.second == colour)
            return picture.first;
    }
    return QStringLiteral("unknown");
}

// makeButton turns each Kind into flags: OneShot sets isToggle false, Latching sets isToggle and
// keepActive, and Alternating sets isToggle without keepActive. Receiver picks what the slot on
// actived or disactived calls back on the button.
enum class Kind { OneShot, Latching, Alternating };
enum class Receiver { Nothing, CallsSetEnable, CallsSetDisable, CallsSetActive };

} // namespace

// Registering these types lets them sit in QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Receiver)
Q_DECLARE_METATYPE(ActionButton::ButtonState)

class TestImageControls : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. It writes each picture as an 8x8 PNG of its colour into the
    // temporary directory and fails early if a file cannot be saved.
    void initTestCase();
    void actionButtonEvents_data();
    void actionButtonEvents();
    void setActiveIgnoredByOneShot();
    void nullPicturesLeaveButtonUnchanged();
    void fitImagesScalesToGivenOrOwnSize();
    void imageExpandTogglesOnEveryPress();
    void imageExpandSetCollapsedAndFit();
    void poeImagemLeavesPictureBehind();
    void poeImagemWithMissingPicture();
    void transportButtonsAreButtonsToScreenReaders();
    void panelTogglesTellTheirState();

private:
    // Maps a picture name to name.png inside the temporary directory. Every test reads its
    // pictures through this path.
    QString path(const QString &name) const { return dir.filePath(name + QStringLiteral(".png")); }
    std::unique_ptr<ActionButton> makeButton(Kind kind, bool withOver);

    // The directory and the PNG files in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    QWidget host;  // a parent, because a top-level window keeps its cursor flag when the cursor is unset
};

void TestImageControls::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const auto &picture : kPictures) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(picture.second);
        QVERIFY(image.save(path(picture.first)));
    }
}

// Builds a button parented to host with the flags for kind. Without withOver, an empty path is
// passed for the hover picture, so those rows check which picture is shown instead. The unique_ptr
// deletes the button when the test ends, which takes it off host's child list.
std::unique_ptr<ActionButton> TestImageControls::makeButton(Kind kind, bool withOver)
{
    auto button = std::make_unique<ActionButton>(&host);
    button->isToggle = kind != Kind::OneShot;
    button->keepActive = kind == Kind::Latching;
    button->setImages(path("enable"), path("disable"), withOver ? path("over") : QString(), path("click"),
                      path("active"));
    return button;
}

// Each row gives a button kind, a starting state, whether a hover picture exists, the receiver's
// reaction and an event string. The expected results are the picture on show, the final state, the
// signal counts, acceptance of the last release and the cursor.
void TestImageControls::actionButtonEvents_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ActionButton::ButtonState>("initial");
    QTest::addColumn<bool>("withOver");
    QTest::addColumn<Receiver>("receiver");
    // e = enter, l = leave, p = press, r = release; keys: k = Space, n = Return, x = an arrow
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<ActionButton::ButtonState>("state");
    QTest::addColumn<int>("activedCount");
    QTest::addColumn<int>("disactivedCount");
    QTest::addColumn<int>("releaseAccepted");  // -1: no release in the row
    QTest::addColumn<int>("handCursor");       // -1: not looked at, 0: cursor unset, 1: pointing hand

    // Short aliases keep each table row on one or two lines.
    const auto E = ActionButton::Enabled;
    const auto D = ActionButton::Disabled;
    const auto A = ActionButton::Active;
    const auto N = Receiver::Nothing;
    struct Row {
        const char *name;
        Kind kind;
        ActionButton::ButtonState initial;
        bool withOver;
        Receiver receiver;
        const char *events;
        const char *picture;
        ActionButton::ButtonState state;
        int actived, disactived, accepted, hand;
    };
    // Rows that end with the pointer inside show "over" for Enabled. The leave in "one-shot double
    // click" is why that row ends on "enable".
    const Row rows[] = {
        // Pointer entering and leaving.
        {"enter enabled", Kind::OneShot, E, true, N, "e", "over", E, 0, 0, -1, 1},
        {"enter enabled, no over picture", Kind::OneShot, E, false, N, "e", "enable", E, 0, 0, -1, 1},
        {"enter disabled", Kind::OneShot, D, true, N, "e", "disable", D, 0, 0, -1, 0},
        {"enter active", Kind::Latching, A, true, N, "e", "active", A, 0, 0, -1, 0},
        {"enter then leave enabled", Kind::Alternating, E, true, N, "el", "enable", E, 0, 0, -1, 1},
        {"leave disabled", Kind::Alternating, D, true, N, "l", "disable", D, 0, 0, -1, -1},
        {"leave active", Kind::Alternating, A, true, N, "l", "active", A, 0, 0, -1, -1},
        // Pressing.
        {"press enabled one-shot", Kind::OneShot, E, true, N, "p", "click", E, 0, 0, -1, -1},
        {"press enabled toggle", Kind::Latching, E, true, N, "p", "click", E, 0, 0, -1, -1},
        {"press disabled", Kind::OneShot, D, true, N, "p", "disable", D, 0, 0, -1, -1},
        {"press active toggle", Kind::Alternating, A, true, N, "p", "active", A, 0, 0, -1, -1},
        // Releasing a one-shot button: the picture follows the state the receiver left.
        {"one-shot release", Kind::OneShot, E, true, N, "pr", "over", E, 1, 0, 1, -1},
        {"one-shot release, no over picture", Kind::OneShot, E, false, N, "pr", "enable", E, 1, 0, 1, -1},
        {"one-shot release, receiver disables", Kind::OneShot, E, true, Receiver::CallsSetDisable, "pr", "disable",
         D, 1, 0, 1, -1},
        {"one-shot release, receiver activates", Kind::OneShot, E, true, Receiver::CallsSetActive, "pr", "over", E, 1,
         0, 1, -1},
        {"one-shot release while disabled", Kind::OneShot, D, true, N, "pr", "disable", D, 0, 0, 0, -1},
        {"one-shot released twice", Kind::OneShot, E, true, N, "prpr", "over", E, 2, 0, 1, -1},
        {"one-shot double click", Kind::OneShot, E, true, N, "eprprl", "enable", E, 2, 0, 1, 1},
        // Releasing a latching toggle (play).
        {"latching release", Kind::Latching, E, true, N, "pr", "active", A, 1, 0, 1, -1},
        {"latching released twice", Kind::Latching, E, true, N, "prpr", "active", A, 1, 0, 1, -1},
        {"latching release, receiver disables", Kind::Latching, E, true, Receiver::CallsSetDisable, "pr", "disable", D,
         1, 0, 1, -1},
        {"latching release, receiver enables", Kind::Latching, E, true, Receiver::CallsSetEnable, "pr", "enable", E, 1,
         0, 1, -1},
        {"latching release while disabled", Kind::Latching, D, true, N, "pr", "disable", D, 0, 0, 0, -1},
        // Releasing an alternating toggle (pause).
        {"alternating release", Kind::Alternating, E, true, N, "pr", "active", A, 1, 0, 1, -1},
        {"alternating released twice", Kind::Alternating, E, true, N, "prpr", "over", E, 1, 1, 1, -1},
        {"alternating release out of active, no over picture", Kind::Alternating, A, false, N, "r", "enable", E, 0, 1,
         1, -1},
        {"alternating release out of active, receiver disables", Kind::Alternating, A, true,
         Receiver::CallsSetDisable, "r", "disable", D, 0, 1, 1, -1},
        {"alternating released three times", Kind::Alternating, E, true, N, "prprpr", "active", A, 2, 1, 1, -1},
        {"alternating release while disabled", Kind::Alternating, D, true, N, "pr", "disable", D, 0, 0, 0, -1},
        // Keys: Space and Return are a click; other keys do nothing.
        {"one-shot Space", Kind::OneShot, E, true, N, "k", "over", E, 1, 0, -1, -1},
        {"one-shot Return, receiver disables", Kind::OneShot, E, true, Receiver::CallsSetDisable, "n", "disable", D,
         1, 0, -1, -1},
        {"latching Space twice", Kind::Latching, E, true, N, "kk", "active", A, 1, 0, -1, -1},
        {"alternating Space twice", Kind::Alternating, E, true, N, "kk", "over", E, 1, 1, -1, -1},
        {"Space while disabled", Kind::Latching, D, true, N, "k", "disable", D, 0, 0, -1, -1},
        {"an arrow key", Kind::OneShot, E, true, N, "x", "enable", E, 0, 0, -1, -1},
    };
    // Events and pictures go in as QStrings so the test can iterate the characters and compare
    // names directly.
    for (const Row &row : rows) {
        QTest::newRow(row.name) << row.kind << row.initial << row.withOver << row.receiver
                                << QString::fromLatin1(row.events) << QString::fromLatin1(row.picture) << row.state
                                << row.actived << row.disactived << row.accepted << row.hand;
    }
}

// Builds the button, forces the starting state through the public setters, connects the reaction
// and replays the event string as sent events. Afterwards it compares the picture, state, signal
// counts, release acceptance and cursor.
void TestImageControls::actionButtonEvents()
{
    QFETCH(Kind, kind);
    QFETCH(ActionButton::ButtonState, initial);
    QFETCH(bool, withOver);
    QFETCH(Receiver, receiver);
    QFETCH(QString, events);
    QFETCH(QString, picture);
    QFETCH(ActionButton::ButtonState, state);
    QFETCH(int, activedCount);
    QFETCH(int, disactivedCount);
    QFETCH(int, releaseAccepted);
    QFETCH(int, handCursor);

    auto button = makeButton(kind, withOver);
    // A cross cursor is set first, so a row expecting an unset cursor proves the button cleared
    // it, rather than never having set one.
    button->setCursor(Qt::CrossCursor);
    if (initial == ActionButton::Disabled)
        button->setDisable();
    else if (initial == ActionButton::Active)
        button->setActive();
    // Confirms the setters reached the starting state. Rows starting Active use toggle kinds,
    // since a one-shot button ignores setActive.
    QCOMPARE(button->state(), initial);

    // The receivers run inside the emission, as the main window's slots do.
    ActionButton *b = button.get();
    // The lambda captures b and the receiver by value. Sender and receiver share a thread, so it
    // runs during the emission and changes state before the button finishes its own handling.
    const auto react = [b, receiver] {
        if (receiver == Receiver::CallsSetEnable)
            b->setEnable();
        else if (receiver == Receiver::CallsSetDisable)
            b->setDisable();
        else if (receiver == Receiver::CallsSetActive)
            b->setActive();
    };
    connect(b, &ActionButton::actived, b, react);
    connect(b, &ActionButton::disactived, b, react);
    // The string-based SIGNAL form picks one overload of actived. Both overloads must fire the
    // same number of times per row.
    QSignalSpy activedPlain(b, SIGNAL(actived()));
    QSignalSpy activedWithId(b, SIGNAL(actived(int)));
    QSignalSpy disactived(b, &ActionButton::disactived);

    // Stays -1 unless a release is sent; with several releases, only the last one's acceptance is
    // kept.
    int accepted = -1;
    for (const QChar event : events) {
        if (event == 'e' || event == 'l') {
            // Enter and Leave go straight to the button as plain events, so no real pointer
            // movement is needed.
            QEvent crossing(event == 'e' ? QEvent::Enter : QEvent::Leave);
            QCoreApplication::sendEvent(b, &crossing);
        } else if (event == 'k' || event == 'n' || event == 'x') {
            // The event string maps k to Space, n to Return and x to Left.
            const int key = event == 'k' ? Qt::Key_Space : (event == 'n' ? Qt::Key_Return : Qt::Key_Left);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(b, &press);
        } else {
            const bool release = event == 'r';
            // The press carries LeftButton in the held buttons. The release reports no buttons
            // held, as a real release does.
            QMouseEvent mouse(release ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress, QPointF(2, 2),
                              Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(b, &mouse);
            if (release)
                accepted = mouse.isAccepted() ? 1 : 0;
        }
    }

    QCOMPARE(shownPicture(*b), picture);
    QCOMPARE(b->state(), state);
    QCOMPARE(activedPlain.count(), activedCount);
    QCOMPARE(activedWithId.count(), activedCount);
    QCOMPARE(disactived.count(), disactivedCount);
    QCOMPARE(accepted, releaseAccepted);
    // For 0, a cleared WA_SetCursor attribute means the button unset the cross cursor set earlier;
    // for 1, the shape must be the pointing hand.
    if (handCursor == 0)
        QVERIFY(!b->testAttribute(Qt::WA_SetCursor));
    else if (handCursor == 1)
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
}

// A one-shot button ignores setActive, keeping both state and picture at Enabled. A latching
// button's actived(int) carries its buttonId, here 7.
void TestImageControls::setActiveIgnoredByOneShot()
{
    auto stop = makeButton(Kind::OneShot, true);
    stop->setActive();
    QCOMPARE(stop->state(), ActionButton::Enabled);
    QCOMPARE(shownPicture(*stop), QStringLiteral("enable"));

    auto play = makeButton(Kind::Latching, true);
    play->buttonId = 7;
    QSignalSpy activedWithId(play.get(), SIGNAL(actived(int)));
    // A lone release, with no press before it, is enough for the latching button to emit actived.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(play.get(), &release);
    QCOMPARE(activedWithId.count(), 1);
    QCOMPARE(activedWithId.at(0).at(0).toInt(), 7);
}

// This button has no disable picture, so setDisable leaves it Active with the active picture
// showing. setEnable, whose picture exists, still switches it.
void TestImageControls::nullPicturesLeaveButtonUnchanged()
{
    ActionButton button;
    button.isToggle = true;
    button.setImages(path("enable"), QString(), path("over"), path("click"), path("active"));
    button.setActive();
    button.setDisable();
    QCOMPARE(button.state(), ActionButton::Active);
    QCOMPARE(shownPicture(button), QStringLiteral("active"));
    button.setEnable();
    QCOMPARE(button.state(), ActionButton::Enabled);
    QCOMPARE(shownPicture(button), QStringLiteral("enable"));
}

// fitImages(w, h) resizes the button and its pictures to w×h. With a non-positive argument it
// keeps the current widget size and scales to that instead: after resize(30, 20), fitImages(0, 0)
// yields 30x20 pictures, and fitImages(-1, 12) leaves the size at 30x20.
void TestImageControls::fitImagesScalesToGivenOrOwnSize()
{
    auto button = makeButton(Kind::OneShot, true);
    button->setDisable();
    button->fitImages(41, 41);
    QCOMPARE(button->size(), QSize(41, 41));
    QCOMPARE(button->pixmap(Qt::ReturnByValue).size(), QSize(41, 41));
    QCOMPARE(shownPicture(*button), QStringLiteral("enable"));
    // Fitting leaves the logical state untouched; the button is still Disabled.
    QCOMPARE(button->state(), ActionButton::Disabled);

    button->resize(30, 20);
    button->fitImages(0, 0);
    QCOMPARE(button->size(), QSize(30, 20));
    QCOMPARE(button->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
    button->fitImages(-1, 12);
    QCOMPARE(button->size(), QSize(30, 20));
    button->setEnable();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button.get(), &enter);
    QCOMPARE(shownPicture(*button), QStringLiteral("over"));
    // The hover picture, shown only after the fit, is 30x20 too, so every stored picture is
    // scaled, not just the one on show.
    QCOMPARE(button->pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
}

// ImageExpand starts expanded, showing the collapse picture. Every press from any mouse button
// flips it, and a release does nothing. shownew carries 0 after collapsing and 1 after expanding.
void TestImageControls::imageExpandTogglesOnEveryPress()
{
    QWidget frame;
    ImageExpand toggle(&frame);
    QCOMPARE(toggle.parentWidget(), &frame);
    QCOMPARE(toggle.cursor().shape(), Qt::PointingHandCursor);
    toggle.setImages(path("expand"), path("collapse"));
    QCOMPARE(shownPicture(toggle), QStringLiteral("collapse"));
    QVERIFY(!toggle.isCollapsed());

    QSignalSpy shownew(&toggle, &ImageExpand::shownew);
    // Each step sends one mouse event, then checks the picture, the collapsed flag, the signal
    // count and the last value sent.
    const struct {
        Qt::MouseButton button;
        QEvent::Type type;
        const char *picture;
        bool collapsed;
        int signalCount;
        int lastValue;
    } steps[] = {
        {Qt::LeftButton, QEvent::MouseButtonPress, "expand", true, 1, 0},
        {Qt::LeftButton, QEvent::MouseButtonRelease, "expand", true, 1, 0},
        {Qt::RightButton, QEvent::MouseButtonPress, "collapse", false, 2, 1},
        {Qt::MiddleButton, QEvent::MouseButtonPress, "expand", true, 3, 0},
    };
    for (const auto &step : steps) {
        QMouseEvent mouse(step.type, QPointF(1, 1), step.button,
                          step.type == QEvent::MouseButtonPress ? step.button : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&toggle, &mouse);
        QCOMPARE(shownPicture(toggle), QString::fromLatin1(step.picture));
        QCOMPARE(toggle.isCollapsed(), step.collapsed);
        QCOMPARE(shownew.count(), step.signalCount);
        QCOMPARE(shownew.last().at(0).toInt(), step.lastValue);
    }

    // From the keyboard, Space and Return toggle as a press does; other keys do nothing.
    QCOMPARE(toggle.focusPolicy(), Qt::StrongFocus);
    // Space and Return each flip the toggle and add one signal; Down leaves the picture and the
    // count unchanged.
    const struct {
        int key;
        const char *picture;
        int signalCount;
    } keys[] = {{Qt::Key_Space, "collapse", 4}, {Qt::Key_Return, "expand", 5}, {Qt::Key_Down, "expand", 5}};
    for (const auto &k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&toggle, &press);
        QCOMPARE(shownPicture(toggle), QString::fromLatin1(k.picture));
        QCOMPARE(shownew.count(), k.signalCount);
    }
}

// setCollapsed changes the state and picture without emitting shownew. fitImages resizes the
// widget at once, but the picture on show keeps its 8x8 size until the next state change brings up
// a 16x16 one.
void TestImageControls::imageExpandSetCollapsedAndFit()
{
    ImageExpand toggle(nullptr);
    toggle.setImages(path("expand"), path("collapse"));
    QSignalSpy shownew(&toggle, &ImageExpand::shownew);
    toggle.setCollapsed(true);
    QCOMPARE(shownPicture(toggle), QStringLiteral("expand"));
    QVERIFY(toggle.isCollapsed());
    toggle.setCollapsed(false);
    QCOMPARE(shownPicture(toggle), QStringLiteral("collapse"));
    QCOMPARE(shownew.count(), 0);

    // The picture on show keeps its size until the next change of state.
    toggle.fitImages(16, 16);
    QCOMPARE(toggle.size(), QSize(16, 16));
    QCOMPARE(toggle.pixmap(Qt::ReturnByValue).size(), QSize(8, 8));
    toggle.setCollapsed(true);
    QCOMPARE(toggle.pixmap(Qt::ReturnByValue).size(), QSize(16, 16));

    // Without pictures set, setCollapsed(true) has no effect, and the toggle still reports itself
    // expanded.
    ImageExpand bare(nullptr);
    bare.setCollapsed(true);
    QVERIFY(!bare.isCollapsed());
}

// poeImagem puts the picture into the target's Window brush for all three colour groups and turns
// on background fill. Deleting it at once shows the background stays and no child widget remains.
void TestImageControls::poeImagemLeavesPictureBehind()
{
    QFrame target;
    target.resize(8, 8);
    // The temporary QByteArray holding the UTF-8 path lives until the end of the statement, so the
    // char pointer stays valid for the whole constructor call.
    delete new poeImagem(&target, path("over").toUtf8().constData());

    QVERIFY(target.findChildren<QWidget *>().isEmpty());
    QVERIFY(target.autoFillBackground());
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QImage texture = target.palette().brush(group, QPalette::Window).textureImage();
        QCOMPARE(texture.size(), QSize(8, 8));
        QCOMPARE(texture.pixelColor(3, 3), QColor(0, 0, 255));
    }
    // Grabbing the frame renders it, confirming the texture is actually painted.
    QCOMPARE(target.grab().toImage().pixelColor(4, 4), QColor(0, 0, 255));
}

// With a missing file, background fill is still turned on, but the Window brush holds no texture.
// While it lives, the poeImagem is a child of the target.
void TestImageControls::poeImagemWithMissingPicture()
{
    QFrame target;
    {
        poeImagem temporary(&target, "/no/such/picture.png");
        QCOMPARE(temporary.parentWidget(), &target);
    }
    QVERIFY(target.autoFillBackground());
    QVERIFY(target.palette().brush(QPalette::Window).texture().isNull());
}

// A screen reader sees a named button with a press action, greyed and checked as drawn.
void TestImageControls::transportButtonsAreButtonsToScreenReaders()
{
    // An Alternating button, so successive press actions switch between actived and disactived.
    auto button = makeButton(Kind::Alternating, true);
    button->setToolTip(QStringLiteral("Pausar (Espaço)"));
    QSignalSpy actived(button.get(), &ActionButton::actived);
    QSignalSpy disactived(button.get(), &ActionButton::disactived);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    // Known by its tool tip until it has a name of its own.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Pausar (Espaço)"));
    // Once a name is set, it takes over the Name text, and the tool tip moves to Description.
    button->setAccessibleName(QStringLiteral("Pausar"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Pausar"));
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Pausar (Espaço)"));
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    // Press is the first action offered.
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    QVERIFY(iface->state().checkable);
    QVERIFY(!iface->state().checked);
    QVERIFY(!iface->state().disabled);

    // A press from assistive technology acts as a click: the button goes Active and reports
    // checked.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(actived.count(), 1);
    QCOMPARE(button->state(), ActionButton::Active);
    QVERIFY(iface->state().checked);
    // The second press emits disactived and clears checked.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(disactived.count(), 1);
    QVERIFY(!iface->state().checked);

    // Greyed out it says so, and a press does nothing.
    button->setDisable();
    QVERIFY(iface->state().disabled);
    // While disabled, the press is ignored, and actived stays at one.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(actived.count(), 1);
    button->setEnable();
    QVERIFY(!iface->state().disabled);

    // Behind a modal dialog, as for the mouse, a press does nothing.
    QDialog modal;
    modal.setModal(true);
    modal.show();
    // QTRY_COMPARE waits until the dialog has become the active modal widget, so the press below
    // is tried while input to the button is blocked.
    QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(&modal));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(actived.count(), 1);
    modal.hide();
    // With the dialog hidden, presses work again, and actived reaches two.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(actived.count(), 2);
}

// ImageExpand is exposed as an expandable button, starting expanded and checked. Its toggle action
// collapses it and emits shownew(0); setCollapsed(false) updates the reported state without
// emitting.
void TestImageControls::panelTogglesTellTheirState()
{
    QWidget frame;
    ImageExpand toggle(&frame);
    toggle.setImages(path("expand"), path("collapse"));
    toggle.setAccessibleName(QStringLiteral("Definições avançadas"));
    QSignalSpy shown(&toggle, &ImageExpand::shownew);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&toggle);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Definições avançadas"));
    QVERIFY(iface->state().expandable);
    QVERIFY(iface->state().expanded);
    QVERIFY(!iface->state().collapsed);
    QVERIFY(iface->state().checked);

    QAccessibleActionInterface *actions = iface->actionInterface();
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), 0);
    QVERIFY(iface->state().collapsed);
    QVERIFY(!iface->state().expanded);
    toggle.setCollapsed(false);
    QVERIFY(iface->state().expanded);
}

// Creates the application object and runs the private slots in declaration order, with
// initTestCase first.
QTEST_MAIN(TestImageControls)
#include "test_image_controls.moc"
