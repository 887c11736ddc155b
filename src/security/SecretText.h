#pragma once
// The bytes of a key field's text for as long as a rule needs them, wiped after.
//
// Key text counts in bytes of its 8-bit form, and UTF-8 is that form for every
// window here: a character outside ASCII counts as its two to four bytes (and so
// fails the checks that want printable ASCII) instead of being silently replaced
// by some other byte.
#include <QByteArray>
#include <QLineEdit>
#include <span>
#include <string.h>  // explicit_bzero

class SecretText final {
public:
    SecretText() = default;
    explicit SecretText(const QLineEdit* field) { read(field); }
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    void read(const QLineEdit* field) {
        wipe();
        bytes_ = field != nullptr ? field->text().toUtf8() : QByteArray();
    }
    std::span<const char> view() const {
        return {bytes_.constData(), static_cast<std::size_t>(bytes_.size())};
    }

private:
    void wipe() {
        if (!bytes_.isEmpty()) {
            explicit_bzero(bytes_.data(), static_cast<std::size_t>(bytes_.size()));
        }
    }
    QByteArray bytes_;
};
