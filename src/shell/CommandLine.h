#pragma once
// The command line of the Qt programs. It is read before the application
// object exists, so that --help, --version and a refusal work where there is
// no display; only arguments that may be the application's own (-platform,
// -style, ...) wait until the application has taken those out.
#include <QCommandLineParser>
#include <QStringList>
#include <optional>

class CommandLine final {
public:
    // `name` is the program's file name, shown in the usage line; the program
    // takes exactly `positionals` arguments besides options.
    CommandLine(const char* name, const QString& description, qsizetype positionals);

    QCommandLineParser& parser() { return parser_; }

    // Before the application: the exit code when the arguments ask for help
    // (0, usage on standard output) or the version (0), or are plainly wrong
    // (2, a one-line reason on standard error); none otherwise.
    std::optional<int> answerBeforeApplication(int argc, char** argv);
    // With the application's arguments: 2 (with the reason) when they are
    // wrong; none when they are right.
    std::optional<int> refuseWrongArguments(const QStringList& arguments);

private:
    std::optional<int> refuse(const QString& reason) const;
    std::optional<int> refuseWrongCount();

    const char* name_;
    qsizetype positionals_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
};
