#include "feeds/store/MessageStore.h"
#include <new>
#include <string>

namespace {

const FeedStatusTable EmptyTable = std::make_shared<const std::vector<FeedStatus>>();

}  // namespace

FeedStatusTable MessageStore::NoStatuses() { return EmptyTable; }

FeedStatusTable MessageStore::TableOf(std::vector<FeedStatus>& statuses) {
    return statuses.empty() ? EmptyTable : std::make_shared<const std::vector<FeedStatus>>(std::move(statuses));
}

namespace {

constexpr int64_t DayMilliseconds = 86400000;

bool TooOld(const FeedMessage& message, int64_t now, uint32_t maxAgeDays) {
    return maxAgeDays != 0 && now != NoDate && message.Date != NoDate && !message.Placeholder &&
           message.Date < now - int64_t(maxAgeDays) * DayMilliseconds;
}

std::u16string Number(uint32_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

FeedMessage NothingRecent(uint32_t days) {
    FeedMessage message;
    message.Text = SharedText(days == 1 ? std::u16string(u"No news of the last day")
                                        : u"No news of the last " + Number(days) + u" days");
    message.Placeholder = true;
    return message;
}

}  // namespace

MessageStore::Taken MessageStore::Take(int64_t now) {
    Taken result{PlaceholderMessage()};
    Lock::Guard guard(storeLock_);
    for (size_t tried = 0; tried < order_.size(); ++tried) {
        const uint32_t i = cursor_;
        cursor_ = i + 1;
        const FeedMessage& message = messages_[order_[i]];
        const bool ends = cursor_ == order_.size();
        const bool tooOld = TooOld(message, now, rules_.maxAgeDays);
        if (!tooOld) {
            result = Taken{message, ends};
            if (rules_.newestFirst) {
                told_.push_back(message);
                progress_.Taken(told_.back());
            }
        }
        if (ends) {
            cursor_ = 0;
            if (rules_.newestFirst) {
                order_ = fullOrder_;
                ForgetProgress();
            }
        }
        if (!tooOld) return result;
    }
    if (!order_.empty()) result = Taken{NothingRecent(rules_.maxAgeDays), true};
    return result;
}

void MessageStore::ForgetProgress() {
    progress_ = RoundProgress();
    told_.clear();
}

void MessageStore::SetRules(const RoundRules& rules) {
    Lock::Guard guard(storeLock_);
    if (rules == rules_) return;
    const bool newRound = rules.newestFirst || rules.newestFirst != rules_.newestFirst;
    rules_ = rules;
    ++rulesVersion_;
    order_ = ArrangeRound(messages_, rules_);
    fullOrder_ = order_;
    if (newRound) {
        cursor_ = 0;
        ForgetProgress();
    } else if (cursor_ >= order_.size()) {
        cursor_ = 0;
    }
}

RoundRules MessageStore::Rules() {
    Lock::Guard guard(storeLock_);
    return rules_;
}

std::vector<FeedMessage> MessageStore::ReplaceMessages(std::vector<FeedMessage> passList,
                                                      std::vector<FeedStatus>& statuses) {
    // The old table goes after the lock, with the last reader that holds it.
    FeedStatusTable table;
    try {
        table = TableOf(statuses);
    } catch (const std::bad_alloc&) {
        // Out of memory at the end of a pass: its messages still go in, without their statuses.
        table = EmptyTable;
    }
    // The round is arranged before the lock is taken, and the old content is
    // released after it, so the user-interface thread waits only for the swap.
    RoundRules rules;
    uint64_t version = 0;
    {
        Lock::Guard guard(storeLock_);
        rules = rules_;
        version = rulesVersion_;
    }
    // Out of memory for the order, the round is empty: the strip holds its place until the next pass.
    const auto arranged = [&](const RoundRules& by) {
        try {
            return ArrangeRound(passList, by);
        } catch (const std::bad_alloc&) {
            return std::vector<uint32_t>();
        }
    };
    std::vector<uint32_t> order = arranged(rules);
    Lock::Guard guard(storeLock_);
    if (version != rulesVersion_) order = arranged(rules_);
    messages_.swap(passList);
    statuses_.swap(table);
    fullOrder_ = order;
    if (rules_.newestFirst) {
        // What the round told already is not told again before the round
        // ends; the rest begins with the newest news.
        if (!progress_.stories.Empty()) std::erase_if(order, [&](uint32_t i) { return progress_.Told(messages_[i]); });
        if (order.empty()) {
            order = fullOrder_;
            ForgetProgress();
        }
        cursor_ = 0;
    }
    order_.swap(order);
    if (cursor_ >= order_.size()) cursor_ = 0;
    return passList;
}

void MessageStore::Empty(std::vector<FeedStatus> statuses) {
    FeedStatusTable table = TableOf(statuses);
    Empty([&] { statuses_.swap(table); });
}

void MessageStore::ReplaceStatuses(std::vector<FeedStatus> statuses) {
    // The old table goes after the lock, with the last reader that holds it.
    FeedStatusTable table = TableOf(statuses);
    Lock::Guard guard(storeLock_);
    statuses_.swap(table);
}

FeedStatusTable MessageStore::StatusTable() {
    Lock::Guard guard(storeLock_);
    return statuses_;
}

uint32_t MessageStore::Cursor() {
    Lock::Guard guard(storeLock_);
    return cursor_;
}

size_t MessageStore::Size() {
    Lock::Guard guard(storeLock_);
    return order_.size();
}
