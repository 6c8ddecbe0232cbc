#include "db/hive/hive_text.h"

namespace {
// Short texts (a hadith's number) cost less to decode at once than to keep pending.
constexpr qsizetype kDecodeAtOnce = 32;
} // namespace

HiveText HiveText::fromUtf8(const std::shared_ptr<Source> &source, qsizetype offset,
                            qsizetype length) {
    HiveText text;
    if (length <= kDecodeAtOnce || source->_used == Source::kMaxPending) {
        text._text = QString::fromUtf8(source->_bytes->constData() + offset, length);
        return text;
    }
    text._slot = source->_used++;
    Source::Slot &slot = source->_slots[size_t(text._slot)];
    slot.offset = offset;
    slot.length = length;
    ++source->_undecoded;
    text._source = source;
    return text;
}

const QString &HiveText::text() const {
    if (!_source)
        return _text;
    Source &source = *_source;
    Source::Slot &slot = source._slots[size_t(_slot)];
    std::call_once(slot.decoded, [&source, &slot] {
        slot.text = QString::fromUtf8(source._bytes->constData() + slot.offset, slot.length);
        // fromUtf8 reserves a UTF-16 unit per byte, twice what Cyrillic and Arabic need.
        slot.text.squeeze();
        slot.ready.store(true, std::memory_order_release);
        // Every other slot has finished decoding when the count reaches zero, so no one is
        // reading the bytes any more.
        if (--source._undecoded == 0)
            source._bytes.reset();
    });
    return slot.text;
}

QByteArrayView HiveText::pendingUtf8(std::shared_ptr<const QByteArray> &keep) const {
    if (!_source)
        return {};
    const Source::Slot &slot = _source->_slots[size_t(_slot)];
    if (slot.ready.load(std::memory_order_acquire))
        return {};
    // Still pending, so the bytes are still held: they are released only after the last pending
    // text of the record is decoded.
    if (!_source->_bytes)
        return {};
    keep = _source->_bytes;
    return QByteArrayView(keep->constData() + slot.offset, slot.length);
}
