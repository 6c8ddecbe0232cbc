#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// A text field of a stored record. Opening a box reads every frame, and turning all the UTF-8
// of a full collection into QString would cost several times the reading itself, so a text read
// from a box keeps pointing at its UTF-8 bytes and is decoded the first time it is used (once,
// whichever thread asks first). Copies share the decoded text. To callers it is a QString.
class HiveText {
public:
    // The UTF-8 bytes of the texts of one record (usually the whole box file read at opening),
    // held until each of its texts has been decoded.
    class Source {
    public:
        static constexpr int kMaxPending = 4;
        explicit Source(std::shared_ptr<const QByteArray> bytes) : _bytes(std::move(bytes)) {}

    private:
        friend class HiveText;
        struct Slot {
            qsizetype offset = 0;
            qsizetype length = 0;
            std::once_flag decoded;
            // Set once text holds the decoded text.
            std::atomic<bool> ready{false};
            QString text;
        };
        std::shared_ptr<const QByteArray> _bytes;
        std::array<Slot, kMaxPending> _slots;
        int _used = 0;
        std::atomic<int> _undecoded{0};
    };

    HiveText() = default;
    // Not explicit: a record's text fields are assigned from QString like any other.
    HiveText(QString text) : _text(std::move(text)) {}
    HiveText(const char16_t *text) : _text(QString::fromUtf16(text)) {}

    // The length bytes at offset of source's bytes (checked by the caller), to be decoded as
    // QString::fromUtf8 decodes them. Called while the record is being read, before the texts
    // are handed to anyone.
    static HiveText fromUtf8(const std::shared_ptr<Source> &source, qsizetype offset,
                             qsizetype length);

    const QString &text() const;

    // The text's UTF-8 bytes while it has not been decoded yet: the bytes, kept alive by keep
    // for as long as the caller holds it (they may then be read from any thread). Empty, and
    // keep untouched, once the text is decoded or when it never was pending; use text() then.
    // Lets a reader that wants the text in another form (a search index) skip the QString.
    // Not to be called while another thread may be decoding this same text.
    QByteArrayView pendingUtf8(std::shared_ptr<const QByteArray> &keep) const;
    operator const QString &() const { return text(); }

    bool isEmpty() const { return text().isEmpty(); }
    bool operator==(const HiveText &other) const { return text() == other.text(); }

private:
    // Set while the text waits in a slot of the source (and afterwards, holding it decoded).
    std::shared_ptr<Source> _source;
    int _slot = 0;
    QString _text;
};
