/*
 * Parses the arguments in two passes with one parser. The first pass runs over the raw argv,
 * answers help and version, and refuses what is plainly wrong. When the only unknown options are
 * ones the application takes itself, it gives no verdict, and the second pass judges the arguments
 * left once those are gone. Both passes end in the same count check and the same one-line refusal,
 * which read the parser's latest result.
 */
#include "shell/CommandLine.h"

#include "QwVersion.h"

#include <cstdio>

namespace {

// The options that QApplication takes out of the arguments itself.
bool isApplicationOption(const QString& name) {
    static const QStringList names{
        QStringLiteral("platform"),    QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),      QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),           QStringLiteral("session"),
        QStringLiteral("display"),     QStringLiteral("name"),               QStringLiteral("title"),
        QStringLiteral("geometry"),    QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("sync"),        QStringLiteral("visual"),             QStringLiteral("qmljsdebugger")};
    // Cut at "=", so that "style=fusion" is looked up as "style".
    const QString bare = name.section(QLatin1Char('='), 0, 0);
    return names.contains(bare);
}

// The unknown options as the user typed them ("--bogus", "-x"), which the
// parser reports without their dashes; a value after "=" is left out.
QStringList asTyped(const QStringList& names, const QStringList& arguments) {
    QStringList typed;
    for (const QString& name : names) {
        QString found = QStringLiteral("--") + name;
        // The program's name at index 0 is skipped. For the name "bogus", the argument "--bogus=3"
        // is cut to "--bogus", loses two dashes and matches; the first match wins. With no match
        // the name keeps the "--" put before it above.
        for (const QString& argument : arguments.mid(1)) {
            const QString option = argument.section(QLatin1Char('='), 0, 0);
            if (option.startsWith(QLatin1Char('-')) && !option.startsWith(QStringLiteral("---")) &&
                QStringView(option).mid(option.startsWith(QStringLiteral("--")) ? 2 : 1) == name) {
                found = option;
                break;
            }
        }
        typed << found;
    }
    return typed;
}

}  // namespace

// The name is kept as a pointer, not copied, so the caller's string must outlive this object.
CommandLine::CommandLine(const char* name, const QString& description, qsizetype positionals)
    : name_(name),
      positionals_(positionals),
      help_(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Print this help and exit.")),
      version_(QStringList{QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Print the version and exit.")) {
    // The application's own options are single-dash words (-platform, -style).
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setApplicationDescription(description);
    parser_.addOption(help_);
    parser_.addOption(version_);
}

std::optional<int> CommandLine::answerBeforeApplication(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // parse() only reports failure, where process() would print and exit by itself. Its result is
    // looked at after help and version, so "--help --bogus" still prints the help.
    const bool understood = parser_.parse(arguments);
    if (parser_.isSet(help_)) {
        // Without an application the parser cannot know the program's name.
        QString text = parser_.helpText();
        text.replace(QStringLiteral("<executable_name>"), QString::fromLocal8Bit(name_));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser_.isSet(version_)) {
        std::printf("%s %s\n", name_, QW_VERSION);
        return 0;
    }
    if (understood) {
        return refuseWrongCount();
    }
    QStringList unknown = parser_.unknownOptionNames();
    unknown.removeIf(isApplicationOption);
    // With "-platform offscreen" the parser sees an unknown option and a stray positional
    // "offscreen". Counting positionals now would refuse a good command line, so the count waits
    // for refuseWrongArguments().
    if (unknown.isEmpty() && !parser_.unknownOptionNames().isEmpty()) {
        return std::nullopt;  // the application's own, with values the parser cannot tell apart
    }
    // An empty list here means that the parser failed for another reason, such as an option
    // lacking its value, and its own text tells which.
    return refuse(unknown.isEmpty() ? parser_.errorText()
                                    : QStringLiteral("unknown option %1").arg(asTyped(unknown, arguments).join(QStringLiteral(", "))));
}

std::optional<int> CommandLine::refuseWrongArguments(const QStringList& arguments) {
    // Parsing again replaces the first pass's result. No option is excused this time.
    if (!parser_.parse(arguments)) {
        return refuse(parser_.errorText());
    }
    return refuseWrongCount();
}

std::optional<int> CommandLine::refuseWrongCount() {
    const qsizetype given = parser_.positionalArguments().size();
    if (given == positionals_) {
        return std::nullopt;
    }
    return refuse(positionals_ == 0 ? QStringLiteral("it takes no arguments, not %1").arg(given)
                                    : QStringLiteral("it takes %1 argument(s), not %2").arg(positionals_).arg(given));
}

std::optional<int> CommandLine::refuse(const QString& reason) const {
    // Trimmed first, so that a final newline neither turns into "; " nor hides the full stop
    // dropped below: "a.\nb.\n" becomes "a.; b".
    QString line = reason.trimmed();
    line.replace(QLatin1Char('\n'), QLatin1String("; "));
    if (line.endsWith(QLatin1Char('.'))) {
        line.chop(1);
    }
    std::fprintf(stderr, "%s: %s (see %s --help)\n", name_, line.toLocal8Bit().constData(), name_);
    return 2;
}
