#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/outcome/FeedOutcome.h"
#include <cstdint>
#include <string>
#include <vector>

// One feed's last result: its address as shown (never with credentials),
// what happened, when it was tried and how many messages it gave.
struct FeedStatus {
    std::u16string address;
    FeedOutcome outcome;
    // Milliseconds since 1970-01-01 UTC; 0 while the feed was not tried.
    int64_t triedUtcMilliseconds = 0;
    uint32_t messageCount = 0;

    std::u16string OutcomeText(TimeTextOf timeText = UtcTimeText) const {
        return ::OutcomeText(outcome, messageCount, timeText);
    }
};

// The statuses of a new list before its first pass: every feed not read yet.
std::vector<FeedStatus> NotYetRead(const std::vector<std::u16string>& feedUrlList);

// For a pass in which no feed gave a message: one "Cannot read <address>:
// <reason>" message for each feed that failed, in list order, its link the
// address. They
// hold the place of news, so the ticker takes the next message as soon as it
// comes.
std::vector<FeedMessage> FailureMessages(const std::vector<FeedStatus>& statuses);

