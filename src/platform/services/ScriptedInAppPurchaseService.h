#pragma once

#include "platform/services/InAppPurchaseService.h"

#include <deque>
#include <utility>

namespace tp {

// Test twin: keeps every call's answer until the test gives it (AnswerPayment(...) and the like), so a test
// decides what the store says and when; owned purchases and consumes are recorded.
class ScriptedInAppPurchaseService : public InAppPurchaseService {
public:
    void QueryOwnedItems(OwnedAnswer answer) override { owned_.push_back(std::move(answer)); }
    void QueryProductDetails(std::vector<std::string>, ProductsAnswer answer) override {
        products_.push_back(std::move(answer));
    }
    void StartPayment(std::string itemId, std::string passThrough, PaymentAnswer answer) override {
        payments_.push_back({std::move(itemId), std::move(passThrough)});
        paymentAnswers_.push_back(std::move(answer));
    }
    void Consume(std::string purchaseId, ConsumeAnswer) override { consumed_.push_back(std::move(purchaseId)); }

    // Each answers the oldest call of its kind still waiting; false when none waits.
    bool AnswerOwned(std::optional<Error> error, std::vector<Purchase> items) {
        return Answer(owned_, std::move(error), std::move(items));
    }
    bool AnswerProducts(std::optional<Error> error, std::vector<Product> products) {
        return Answer(products_, std::move(error), std::move(products));
    }
    bool AnswerPayment(std::optional<Error> error, std::optional<Purchase> purchase) {
        return Answer(paymentAnswers_, std::move(error), std::move(purchase));
    }

    // Item id and pass-through value of every payment started.
    const std::vector<std::pair<std::string, std::string>>& Payments() const { return payments_; }
    const std::vector<std::string>& Consumed() const { return consumed_; }
    std::size_t WaitingPayments() const { return paymentAnswers_.size(); }

private:
    template <class F, class... A>
    static bool Answer(std::deque<F>& waiting, A&&... args) {
        if (waiting.empty()) return false;
        F answer = std::move(waiting.front());
        waiting.pop_front();
        if (answer) answer(std::forward<A>(args)...);
        return true;
    }
    std::deque<OwnedAnswer> owned_;
    std::deque<ProductsAnswer> products_;
    std::deque<PaymentAnswer> paymentAnswers_;
    std::vector<std::pair<std::string, std::string>> payments_;
    std::vector<std::string> consumed_;
};

}  // namespace tp
