/*
 * Writes whole-dollar amounts as grouped text and joins the three holdings of a Wallet into one
 * line. write_money builds each figure in a stack buffer and hands the sink one finished piece;
 * format_money and wallet_summary_text collect that output in a local string through a StringSink.
 */
#include "vellmark/money/money_text.h"

#include "vellmark/core/saturating.h"

namespace ormel {

void write_money(TextSink& sink, u64 dollars) {
    char digits[20];
    usize n = 0;
    // Digits come out lowest first; testing after the division gives 0 its one digit. The largest
    // u64 has 20 digits.
    do {
        digits[n++] = static_cast<char>('0' + dollars % 10);
        dollars /= 10;
    } while (dollars != 0);
    char out[1 + 20 + 6]; // "$", 20 digits, 6 commas
    usize len = 0;
    out[len++] = '$';
    for (usize i = n; i-- > 0;) {
        out[len++] = digits[i];
        // Here i counts the digits still to come, so 1234567 gets its commas at i = 6 and i = 3.
        if (i != 0 && i % 3 == 0)
            out[len++] = ',';
    }
    sink.put(std::string_view(out, len));
}

std::string format_money(u64 dollars) {
    std::string out;
    StringSink sink(out);
    write_money(sink, dollars);
    return out;
}

Wallet Wallet::of(u64 cash, u64 bank, u64 stash) {
    return Wallet{cash, bank, stash, sat_add(sat_add(cash, bank), stash)};
}

void Wallet::fmt_debug(TextSink& sink) const {
    format_to(sink, "Wallet {{ cash: {}, bank: {}, stash: {}, total: {} }}", cash, bank, stash, total);
}

std::string wallet_summary_text(const Wallet& wallet) {
    std::string out;
    StringSink sink(out);
    const struct {
        const char* label;
        u64 amount;
    } parts[] = {{"Wallet ", wallet.cash}, {"BuckMe ", wallet.bank}, {"Vault ", wallet.stash}};
    for (const auto& part : parts) {
        if (part.amount == 0)
            continue;
        if (!out.empty())
            sink.put(" + ");
        sink.put(part.label);
        write_money(sink, part.amount);
    }
    if (out.empty())
        sink.put("$0");
    return out;
}

} // namespace ormel
