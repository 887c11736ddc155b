// What the status line says for each turn of events, with the join deadline
// measured by a clock the test moves.
#include "shell/PaneStatus.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const std::string kScanning = "Scanning for networks\xE2\x80\xA6";

class PaneStatusTest : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
    PaneStatus status{[this] { return now; }};

    void see(LinkSeen::State state, std::string network = {}) { status.LinkRefreshed({state, std::move(network)}); }
};

TEST_F(PaneStatusTest, AScanWaitIsSaidAndWhatWasSaidBeforeComesBack) {
    see(LinkSeen::State::Connected, "Home");
    status.ScanStarted();
    EXPECT_EQ(status.text(), kScanning);
    status.ScanStarted();  // a wait inside a wait
    status.ScanEnded();
    EXPECT_EQ(status.text(), kScanning);
    status.ScanEnded();
    EXPECT_EQ(status.text(), "Connected to Home");
    status.ScanEnded();  // one end too many changes nothing
    EXPECT_EQ(status.text(), "Connected to Home");
}

TEST_F(PaneStatusTest, WhatHappensDuringAScanIsSaidAfterIt) {
    status.ScanStarted();
    status.JoinRequested("Cafe");
    EXPECT_EQ(status.text(), kScanning);
    status.ScanEnded();
    EXPECT_EQ(status.text(), "Joining Cafe\xE2\x80\xA6");
}

TEST_F(PaneStatusTest, AJoinEndsConnectedOrFailedAfterTenSeconds) {
    status.JoinRequested("Cafe");
    see(LinkSeen::State::Connected, "Home");  // still on the old network
    EXPECT_EQ(status.text(), "Joining Cafe\xE2\x80\xA6");
    now += 9s;
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "Joining Cafe\xE2\x80\xA6");
    now += 1s;
    see(LinkSeen::State::Connected, "Home");
    EXPECT_EQ(status.text(), "Could not join Cafe");
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "Could not join Cafe");  // kept until something new happens

    status.JoinRequested("Cafe");
    now += 2s;
    see(LinkSeen::State::Connected, "Cafe");
    EXPECT_EQ(status.text(), "Connected to Cafe");
    now += 20s;
    see(LinkSeen::State::Connected, "Cafe");  // the deadline is over once joined
    EXPECT_EQ(status.text(), "Connected to Cafe");
}

TEST_F(PaneStatusTest, StatesThatNoLongerHoldAreNotSaid) {
    see(LinkSeen::State::RadioOff);
    EXPECT_EQ(status.text(), "The radio is off");
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "");
    see(LinkSeen::State::NoCard);
    EXPECT_EQ(status.text(), "No wireless card");
    see(LinkSeen::State::Connected, "Home");
    EXPECT_EQ(status.text(), "Connected to Home");
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "");

    status.JoinRequested("Cafe");  // a card pulled during a join: the card is what is said
    see(LinkSeen::State::NoCard);
    EXPECT_EQ(status.text(), "No wireless card");
    now += 30s;
    see(LinkSeen::State::NoCard);
    EXPECT_EQ(status.text(), "No wireless card");
}

TEST_F(PaneStatusTest, AProfileNotAppliedIsSaidUntilSomethingNewHappens) {
    const std::string refused = "Profile \"Home\" was not applied: its pre-shared key is not valid";
    see(LinkSeen::State::NotConnected);
    status.Refused(refused);
    EXPECT_EQ(status.text(), refused);
    see(LinkSeen::State::NotConnected);  // nothing was sent: the line still says why
    EXPECT_EQ(status.text(), refused);
    status.ScanStarted();
    status.ScanEnded();
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), refused);
    status.JoinRequested("Cafe");
    EXPECT_EQ(status.text(), "Joining Cafe\xE2\x80\xA6");

    see(LinkSeen::State::Connected, "Cafe");
    status.Refused(refused);
    see(LinkSeen::State::Connected, "Cafe");  // still on the network it was on: nothing new
    EXPECT_EQ(status.text(), refused);
    see(LinkSeen::State::Connected, "Home");
    EXPECT_EQ(status.text(), "Connected to Home");
}

// A failed protected join says what to check and is offered again, only
// while the line says so; an open one says it failed and offers nothing.
TEST_F(PaneStatusTest, AFailedProtectedJoinSaysWhatToCheckAndOffersItAgain) {
    status.JoinRequested("LabWPA-TKIP", JoinSecurity::Wpa, "02-00-5E-10-00-04");
    EXPECT_FALSE(status.retryOffer());
    now += 10s;
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "Could not join LabWPA-TKIP: the network did not accept the key");
    ASSERT_TRUE(status.retryOffer());
    EXPECT_EQ(status.retryOffer()->key, "02-00-5E-10-00-04");
    EXPECT_EQ(status.retryOffer()->network, "LabWPA-TKIP");
    status.ScanStarted();
    EXPECT_FALSE(status.retryOffer());  // not while the line says something else
    status.ScanEnded();
    EXPECT_TRUE(status.retryOffer());
    see(LinkSeen::State::RadioOff);
    EXPECT_FALSE(status.retryOffer());

    status.JoinRequested("OfficeWEP128", JoinSecurity::Wep, "02-00-5E-10-00-03");
    now += 10s;
    see(LinkSeen::State::Connected, "Home");  // the old network stays
    EXPECT_EQ(status.text(),
              "Could not join OfficeWEP128: check the key, the key number and Open System or Shared Key");
    see(LinkSeen::State::Connected, "Home");  // nothing new happened: the words stay
    EXPECT_TRUE(status.retryOffer());
    see(LinkSeen::State::Connected, "Cafe");
    EXPECT_EQ(status.text(), "Connected to Cafe");
    EXPECT_FALSE(status.retryOffer());

    status.JoinRequested("CafeOpen", JoinSecurity::Open, "02-00-5E-10-00-01");
    now += 10s;
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "Could not join CafeOpen");
    EXPECT_FALSE(status.retryOffer());
}

TEST_F(PaneStatusTest, ARefusalStaysUntilSomethingNewHappens) {
    see(LinkSeen::State::Connected, "Home");
    status.Refused("CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do");
    see(LinkSeen::State::Connected, "Home");
    EXPECT_EQ(status.text(), "CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do");
    EXPECT_FALSE(status.retryOffer());
    see(LinkSeen::State::NotConnected);
    EXPECT_EQ(status.text(), "CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do");
    status.JoinRequested("Cafe");
    EXPECT_EQ(status.text(), "Joining Cafe\xE2\x80\xA6");
}

}  // namespace
