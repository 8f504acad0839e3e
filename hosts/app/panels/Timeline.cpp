/*
 * Plays, scrubs and shows a frame range, and passes simulation requests on as signals. The frame,
 * range and rate live here, and refresh() copies them into the controls with updating_ set, so
 * that these writes are not taken for user edits. During playback the tick timer asks the clock
 * for a frame, which is stored, shown and then emitted. The clock runs on its own copy of the
 * settings, so a skip, a new range or a Loop change has to restart it from the current frame.
 */
#include "app/panels/Timeline.h"

#include "app/panels/FrameScrubber.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "app/ui/uiIconPath.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// These bound what the two range boxes show and accept; setRange itself takes wider ranges.
constexpr int minimumSpinFrame = -100000;
constexpr int maximumSpinFrame = 1000000;

// Builds one style sheet declaration. The format decides whether alpha survives: HexArgb keeps it
// for a translucent background, HexRgb drops it.
QString styleOf(const char* property, const QColor& color, QColor::NameFormat format) {
    return QStringLiteral("%1: %2;").arg(QLatin1String(property), color.name(format));
}

RoundButton* iconButton(const QString& name, int iconSize, const QString& toolTip,
                        QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setIcon(uiIconPath(name), iconSize);
    button->setDiameter(32);
    button->setFill(theme::washLight(), theme::accent(theme::yellow()));
    button->setIconColors(theme::text(), theme::accentText(theme::ink()));
    button->setToolTip(toolTip);
    return button;
}

RoundButton* pillButton(const QString& label, const QString& toolTip, QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setText(label);
    button->setDiameter(32);
    button->setRadius(10);
    button->setPadding(12);
    button->setFontSize(13);
    button->setFontWeight(800);
    button->setToolTip(toolTip);
    return button;
}

RoundButton* toggleButton(const QString& label, const QString& toolTip, QWidget* parent) {
    RoundButton* button = pillButton(label, toolTip, parent);
    button->setFill(theme::washLight(), theme::emeraldDim());
    button->setTextColors(theme::textMuted(), theme::emeraldLight());
    button->setCheckable(true);
    return button;
}

RoundButton* actionButton(const QString& label, const QString& toolTip, const QColor& fill,
                          const QColor& text, QWidget* parent) {
    RoundButton* button = pillButton(label, toolTip, parent);
    button->setFill(fill, fill);
    button->setTextColors(text, text);
    return button;
}

QSpinBox* frameSpinBox(const QString& toolTip, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimumSpinFrame, maximumSpinFrame);
    box->setFont(theme::monoFont(12, 500));
    box->setFixedWidth(64);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setToolTip(toolTip);
    return box;
}

// Half away from zero; "-0" never shows.
QString wholeFrameText(double frame) { return QString::number(std::round(frame) + 0.0, 'f', 0); }

// What a spin box shows for a frame: rounded, within its limits.
int spinBoxFrame(double frame) {
    // Clamped before the cast, because converting a double beyond the range of int is undefined.
    // 12.5 gives 13, -2.5 gives -3 and 3e9 gives 1000000.
    return static_cast<int>(
        std::clamp(std::round(frame), double(minimumSpinFrame), double(maximumSpinFrame)));
}

} // namespace

Timeline::Timeline(QWidget* parent) : GlassPanel(parent, 24) {
    // Started before anything can call now(), which reads this timer while no other clock is set.
    elapsed_.start();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(10);

    skipBackButton_ = iconButton("skip_back", 16, tr("To the first frame"), this);
    skipBackButton_->setObjectName("skipBack");
    playButton_ = iconButton(
        "play", 16, tr("Play (the clock skips frames the groom cannot keep up with)"), this);
    playButton_->setObjectName("play");
    playButton_->setDiameter(36);
    playButton_->setFill(theme::accent(theme::yellow()), theme::accent(theme::yellow()));
    playButton_->setIconColors(theme::accentText(theme::ink()), theme::accentText(theme::ink()));
    skipForwardButton_ = iconButton("skip_forward", 16, tr("To the last frame"), this);
    skipForwardButton_->setObjectName("skipForward");
    layout->addWidget(skipBackButton_);
    layout->addWidget(playButton_);
    layout->addWidget(skipForwardButton_);

    scrubber_ = new FrameScrubber(this);
    scrubber_->setObjectName("scrubber");
    scrubber_->setToolTip(tr("Drag or click to scrub"));
    // The stretch of 1 gives the scrubber the width the other controls leave free.
    layout->addWidget(scrubber_, 1);

    frameLabel_ = new QLabel(this);
    frameLabel_->setObjectName("frameLabel");
    frameLabel_->setFont(theme::monoFont(14, 600));
    frameLabel_->setStyleSheet(styleOf("color", theme::text(), QColor::HexRgb));
    frameLabel_->setMinimumWidth(44);
    frameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(frameLabel_);

    auto* rangeGroup = new QWidget(this);
    auto* rangeLayout = new QHBoxLayout(rangeGroup);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->setSpacing(4);
    firstBox_ = frameSpinBox(tr("The first frame of the range"), rangeGroup);
    firstBox_->setObjectName("firstFrame");
    auto* separator = new QLabel(tr("–"), rangeGroup);
    separator->setStyleSheet(styleOf("color", theme::textMuted(), QColor::HexRgb));
    lastBox_ = frameSpinBox(tr("The last frame of the range"), rangeGroup);
    lastBox_->setObjectName("lastFrame");
    rangeLayout->addWidget(firstBox_);
    rangeLayout->addWidget(separator);
    rangeLayout->addWidget(lastBox_);
    layout->addWidget(rangeGroup);

    rateLabel_ = new QLabel(this);
    rateLabel_->setObjectName("frameRate");
    rateLabel_->setFont(theme::uiFont(12, 600));
    rateLabel_->setStyleSheet(styleOf("color", theme::textMuted(), QColor::HexRgb));
    layout->addWidget(rateLabel_);

    loopButton_ = toggleButton(tr("Loop"), tr("Past the last frame, around to the first"), this);
    loopButton_->setObjectName("loop");
    // Checked before loopToggled is connected further down, so the default sends nothing through
    // it.
    loopButton_->setChecked(true);
    layout->addWidget(loopButton_);
    followButton_ = toggleButton(tr("Follow"),
                                 tr("Follow the scalp: the groom evaluated on the rest pose and "
                                    "carried by the scalp (fast playback of a deforming scalp)"),
                                 this);
    followButton_->setObjectName("follow");
    followButton_->hide();
    layout->addWidget(followButton_);

    simulationGroup_ = new QWidget(this);
    simulationGroup_->setObjectName("simulationGroup");
    auto* simulationLayout = new QHBoxLayout(simulationGroup_);
    simulationLayout->setContentsMargins(0, 0, 0, 0);
    simulationLayout->setSpacing(6);
    auto* divider = new QWidget(simulationGroup_);
    divider->setFixedSize(1, 22);
    divider->setStyleSheet(styleOf("background", theme::washSoft(), QColor::HexArgb));
    simulateButton_ = actionButton(
        tr("Simulate"),
        tr("Simulate the range: every frame into the cache (the emerald strip); scrubbing back "
           "reads it"),
        theme::emeraldDim(), theme::emeraldLight(), simulationGroup_);
    simulateButton_->setObjectName("simulate");
    bakeButton_ = actionButton(tr("Bake"),
                               tr("Simulate and write the frames beside the groom (the blue "
                                  "strip): what renders and farms read once the groom is saved"),
                               theme::washLight(), theme::text(), simulationGroup_);
    bakeButton_->setObjectName("bake");
    clearButton_ = actionButton(
        tr("Clear"),
        tr("Drop the simulated frames and the bakes: the next frame shown simulates again"),
        theme::washLight(), theme::textMuted(), simulationGroup_);
    clearButton_->setObjectName("clear");
    simulationLayout->addWidget(divider);
    simulationLayout->addWidget(simulateButton_);
    simulationLayout->addWidget(bakeButton_);
    simulationLayout->addWidget(clearButton_);
    simulationGroup_->hide();
    layout->addWidget(simulationGroup_);

    // One button both starts and cancels, and simulating_ decides at the click. The click changes
    // no state here: the button turns into Cancel when setSimulating is called.
    connect(simulateButton_, &RoundButton::clicked, this, [this] {
        if (simulating_)
            emit simulationCancelRequested();
        else
            emit simulateRequested();
    });
    connect(bakeButton_, &RoundButton::clicked, this, &Timeline::bakeRequested);
    connect(clearButton_, &RoundButton::clicked, this, &Timeline::invalidateRequested);
    tickTimer_ = new QTimer(this);
    // At 24 fps a frame lasts about 41.7 ms, so it is polled some ten times and a change shows at
    // most a few milliseconds late while the thread is free.
    tickTimer_->setInterval(4);
    // A coarse timer may fire a millisecond late and then skip a poll.
    tickTimer_->setTimerType(Qt::PreciseTimer);
    connect(tickTimer_, &QTimer::timeout, this, &Timeline::tick);
    connect(skipBackButton_, &RoundButton::clicked, this, [this] { skipTo(first_); });
    connect(skipForwardButton_, &RoundButton::clicked, this, [this] { skipTo(last_); });
    connect(playButton_, &RoundButton::clicked, this, [this] { setPlaying(!isPlaying()); });
    connect(scrubber_, &FrameScrubber::scrubbed, this, &Timeline::scrub);
    connect(firstBox_, &QSpinBox::editingFinished, this, &Timeline::rangeEdited);
    connect(lastBox_, &QSpinBox::editingFinished, this, &Timeline::rangeEdited);
    connect(loopButton_, &RoundButton::toggled, this, &Timeline::loopToggled);
    // setFollowScalp checks the button from code with updating_ set; without the test that would
    // be reported as a user's choice.
    connect(followButton_, &RoundButton::toggled, this, [this](bool on) {
        if (!updating_)
            emit followScalpChanged(on);
    });
    // Fills the controls from the initial field values, so the bar is consistent before any setter
    // runs.
    refresh();
}

Timeline::~Timeline() {
    // Hiding the bar on its way out takes the focus from a range box, whose editingFinished
    // would otherwise reach a timeline already half destroyed.
    firstBox_->disconnect(this);
    lastBox_->disconnect(this);
}

void Timeline::setFrame(double frame) {
    // With a range of 1 to 48, 60 gives 48 and -3 gives 1, while 12.5 stays fractional. During
    // playback the next poll replaces the frame set here; skipTo also moves the clock.
    frame_ =
        std::isnan(frame) ? first_ : (frame > last_ ? last_ : (frame < first_ ? first_ : frame));
    refresh();
}

void Timeline::setRange(double first, double last) {
    first_ = first;
    // Written so that a NaN last frame fails the comparison and becomes the first frame too. The
    // rest of the class relies on first_ not exceeding last_.
    last_ = last > first ? last : first;
    // Clamped before the restart below, which takes frame_ as the starting point.
    frame_ = frame_ > last_ ? last_ : (frame_ < first_ ? first_ : frame_);
    scrubber_->setRange(first_, last_);
    if (isPlaying()) {
        // Taken from the clock, so that the rate and loop state it runs with survive the change of
        // range.
        PlaybackSettings settings = runningSettings();
        settings.first = first_;
        settings.last = last_;
        restartClock(settings);
    }
    refresh();
}

void Timeline::setFramesPerSecond(double fps) {
    // A NaN fails the comparison and becomes 24 as well. The clock receives fps_ in setPlaying, at
    // the next start.
    fps_ = fps > 0.0 ? fps : 24.0;
    refresh();
}

void Timeline::setPlaying(bool on) {
    // Makes a repeated call harmless: it neither restarts the clock nor resets the dropped count,
    // and playingChanged is emitted once per change.
    if (on == isPlaying())
        return;
    if (on) {
        const PlaybackSettings settings{first_, last_, fps_, loop()};
        // Play at the end of a range without looping starts over; from the last frame it would
        // have nothing left to play. With 1 to 48 and frame 48 it starts at 1, but with Loop on at
        // 48. frame_ itself changes at the next poll.
        const double start = !settings.loop && frame_ >= last_ ? first_ : frame_;
        droppedFrames_ = 0;
        clock_.start(settings, start, now());
        tickTimer_->start();
    } else {
        // frame_ is left alone, so the next start resumes where playback stopped.
        clock_.running = false;
        tickTimer_->stop();
    }
    // The controls are brought up to date before the signal, so a receiver finds the bar already
    // in its new state.
    refresh();
    emit playingChanged(on);
}

void Timeline::setFollowScalp(bool on, bool available) {
    // setChecked fires toggled when the state changes; the flag keeps that from going out as
    // followScalpChanged.
    updating_ = true;
    followButton_->setVisible(available);
    followButton_->setChecked(on);
    updating_ = false;
}

void Timeline::setSimulating(bool on) {
    simulating_ = on;
    bakeButton_->setEnabled(!on);
    clearButton_->setEnabled(!on);
    simulateButton_->setText(on ? tr("Cancel") : tr("Simulate"));
    simulateButton_->setToolTip(
        on ? tr("Stop the simulation (Esc): the frames made so far stay in the cache")
           : tr("Simulate the range: every frame into the cache (the emerald strip); scrubbing "
                "back reads it"));
    // Gives back the width reserved by setSimulationProgress. The total of -1 makes the first
    // count of the next run measure again, even when its total is the same.
    if (!on) {
        simulateButton_->setDimText({});
        simulateButton_->setMinimumWidth(0);
        progressTotal_ = -1;
        progressDone_ = 0;
    }
}

void Timeline::setSimulationProgress(int done, int total) {
    // A count arriving after the run has stopped would otherwise put numbers beside "Simulate".
    if (!simulating_)
        return;
    // As wide from the first count as the widest the run can show, so that Bake and Clear
    // beside it stay put while the count grows.
    if (total != progressTotal_) {
        progressTotal_ = total;
        // The count is taken to have at most as many digits as the total; the max keeps a minus
        // sign from being counted as one.
        const int digits = int(QString::number(std::max(total, 0)).size());
        int widest = 0;
        // Digits may differ in width, so each is tried in every place: a total of 120 measures
        // "000/120" to "999/120". The trial texts are set on the button itself, because its size
        // hint is what the layout uses.
        for (char digit = '0'; digit <= '9'; ++digit) {
            simulateButton_->setDimText(
                tr("%1/%2").arg(QString(digits, QLatin1Char(digit))).arg(total));
            widest = std::max(widest, simulateButton_->sizeHint().width());
        }
        simulateButton_->setMinimumWidth(widest);
    }
    progressDone_ = done;
    // Also replaces the last trial text when the width has just been measured.
    simulateButton_->setDimText(tr("%1/%2").arg(done).arg(total));
}

void Timeline::setCacheVisible(bool on) {
    simulationGroup_->setVisible(on);
    // Showing the group again does not bring the strips back; they return with the next
    // setCachedRanges.
    if (!on)
        scrubber_->setCachedRanges({}, {});
}

void Timeline::setCachedRanges(Ranges simulated, Ranges baked) {
    scrubber_->setCachedRanges(std::move(simulated), std::move(baked));
}

void Timeline::refresh() {
    // rangeEdited and the Follow handler do nothing while this is set. It is a plain flag, not a
    // counter: a refresh() nested in another guarded section would clear it early.
    updating_ = true;
    scrubber_->setFrame(frame_);
    frameLabel_->setText(wholeFrameText(frame_));
    firstBox_->setValue(spinBoxFrame(first_));
    lastBox_->setValue(spinBoxFrame(last_));
    // Four significant digits without trailing zeros: 24 shows as "24" and 23.976 as "23.98".
    rateLabel_->setText(tr("%1 fps").arg(QString::number(fps_, 'g', 4)));
    const bool playing = isPlaying();
    playButton_->setIcon(uiIconPath(playing ? "pause" : "play"), 16);
    playButton_->setToolTip(
        playing ? tr("Pause") : tr("Play (the clock skips frames the groom cannot keep up with)"));
    updating_ = false;
}

void Timeline::tick() {
    bool ended = false;
    // The frame depends on the time and not on the number of polls, so a late poll lands on the
    // right frame instead of slowing playback down.
    const double frame = clock_.frameAt(now(), &ended);
    if (!(frame == frame_)) {
        // Below 2^64, so that the conversion is defined for any range.
        constexpr double mostDropped = 18446744073709549568.0;
        // The next frame is no drop, hence the 1 taken off: 10 to 13 counts 2, and 10 to 12.5
        // counts 1, the fraction being cut. Looping back to the start gives a negative step and
        // counts nothing.
        if (frame - frame_ > 1.0)
            droppedFrames_ +=
                static_cast<std::uint64_t>(std::min(frame - frame_ - 1.0, mostDropped));
        frame_ = frame;
        refresh();
        // A slot on this thread runs inside the emit, so the time it takes shows up as a larger
        // step at the next poll.
        emit frameChanged(frame_);
    }
    // Stopped after the emit, so the final frame is reported before playingChanged. If a receiver
    // has already stopped playback, this call does nothing.
    if (ended)
        setPlaying(false);
}

double Timeline::now() const {
    // Nanoseconds to seconds, the unit an injected clock has to return as well.
    return clockSource_ ? clockSource_() : double(elapsed_.nsecsElapsed()) / 1e9;
}

void Timeline::setClock(std::function<double()> clock) { clockSource_ = std::move(clock); }

bool Timeline::loop() const { return loopButton_->isChecked(); }

bool Timeline::followScalp() const { return followButton_->isChecked(); }

// isHidden reports the button's own state; isVisible would also be false whenever the bar itself
// is not on screen.
bool Timeline::followScalpAvailable() const { return !followButton_->isHidden(); }

bool Timeline::isCacheVisible() const { return !simulationGroup_->isHidden(); }

void Timeline::skipTo(double frame) {
    // Clamps first, so the restart and the signal below both use a frame inside the range.
    setFrame(frame);
    // Playback goes on from the new frame: left running, the clock would jump back at once and
    // count the frames in between as dropped.
    if (isPlaying())
        restartClock(runningSettings());
    // Emitted even when the frame did not change, as with a skip to the first frame while on it.
    emit frameChanged(frame_);
}

void Timeline::rangeEdited() {
    if (updating_)
        return;
    const double a = firstBox_->value();
    // A last frame below the first is raised to it: 50 typed as first with 48 as last gives 50 to
    // 50. setRange then writes the result back into the boxes.
    const double b = std::max(double(lastBox_->value()), a);
    // Compared with what the boxes show, so leaving a box of a fractional range emits nothing.
    if (a == spinBoxFrame(first_) && b == spinBoxFrame(last_))
        return;
    // Both ends come from the boxes, so editing one makes the other whole too: 1.4 to 48.6 shows
    // as 1 and 49, and typing 60 as last gives 1 to 60.
    setRange(a, b);
    emit rangeChanged(first_, last_);
    // The new range may have moved the frame, so it is sent along after the range, whether it
    // moved or not.
    emit frameChanged(frame_);
}

void Timeline::scrub(double frame) {
    // A running clock would overwrite the scrubbed frame at the next poll. Receivers therefore
    // hear playingChanged before frameChanged.
    if (isPlaying())
        setPlaying(false);
    frame_ = frame;
    refresh();
    emit frameChanged(frame_);
}

void Timeline::loopToggled(bool on) {
    // Nothing to do while stopped, since setPlaying reads the button at the next start.
    if (!isPlaying())
        return;
    PlaybackSettings settings = runningSettings();
    settings.loop = on;
    restartClock(settings);
}

// Callers set frame_ first and call this only while playing. Playback then continues from that
// frame, with the time before the restart no longer counting.
void Timeline::restartClock(const PlaybackSettings& settings) {
    clock_.start(settings, frame_, now());
}

// Read from the clock and not from the fields, which is why a rate set during playback stays out
// of a restart.
PlaybackSettings Timeline::runningSettings() const {
    return {clock_.first, clock_.last, clock_.fps, clock_.loop};
}

} // namespace velloran::app
