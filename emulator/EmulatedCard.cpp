/*
 * Puts one shared core behind two faces: the registry service through which clients open
 * connections, and the methods by which the owner plugs, pulls, injects faults and reads results.
 * An opened client forwards its requests to that same core, so the owner's changes reach
 * connections already open. Presence and registration are separate states: the core holds the
 * first, the optional registration the second, and opening depends on presence alone.
 */
#include "emulator/EmulatedCard.h"

#include "emulator/CardCore.h"

namespace emu {
namespace {

// Holds the core by shared pointer, so a connection that outlives the EmulatedCard still has
// something to call.
class CardClient final : public iokit::UserClient {
public:
    explicit CardClient(std::shared_ptr<CardCore> core) : core_(std::move(core)) {}
    iokit::kern_return_t callStructureMethod(std::uint32_t selector, std::span<const std::byte> input,
                                             std::span<std::byte> output, std::uint32_t& written) override {
        return core_->handle(selector, input, output, written);
    }
    iokit::kern_return_t callScalarMethod(std::uint32_t selector) override { return core_->handleScalar(selector); }

private:
    std::shared_ptr<CardCore> core_;
};

class CardService final : public iokit::DriverService {
public:
    explicit CardService(std::shared_ptr<CardCore> core) : core_(std::move(core)) {}
    // The connection type is ignored. The service can be reached through service() while the card
    // is out, so presence is tested here; a refusal leaves `client` untouched.
    iokit::kern_return_t open(std::uint32_t /*connectionType*/, std::unique_ptr<iokit::UserClient>& client) override {
        if (!core_->present()) {
            return iokit::kIOReturnNoDevice;
        }
        client = std::make_unique<CardClient>(core_);
        return iokit::kIOReturnSuccess;
    }

private:
    std::shared_ptr<CardCore> core_;
};

}  // namespace

EmulatedCard::EmulatedCard(Environment environment, std::uint64_t seed)
    : core_(std::make_shared<CardCore>(std::move(environment), seed)),
      service_(std::make_shared<CardService>(core_)) {
    core_->setPresent(false);
}

EmulatedCard::~EmulatedCard() = default;

void EmulatedCard::plugIn() {
    if (registration_) {
        return;
    }
    // Presence comes first: once the registration exists a lookup may open the service, which
    // refuses an absent card.
    core_->setPresent(true);
    registration_.emplace(kCardClassName, service_);
}

void EmulatedCard::plugInHosted() { core_->setPresent(true); }

void EmulatedCard::pull() {
    // Undone in the reverse order of plugIn. For a hosted card the reset does nothing and only the
    // presence changes.
    registration_.reset();
    core_->setPresent(false);
}

bool EmulatedCard::pluggedIn() const { return core_->present(); }

iokit::ServiceRegistration* EmulatedCard::registration() { return registration_ ? &*registration_ : nullptr; }

const std::vector<JournalEntry>& EmulatedCard::journal() const { return core_->journal(); }
std::vector<JournalEntry> EmulatedCard::journalSnapshot() const { return core_->journalCopy(); }
std::string EmulatedCard::printedJournal() const { return formatJournal(core_->journalForPrinting()); }
void EmulatedCard::clearJournal() { core_->clearJournal(); }
std::size_t EmulatedCard::scalarCalls() const { return core_->scalarCalls(); }

void EmulatedCard::setHardwareRadio(bool on) { core_->setHardwareRadio(on); }
void EmulatedCard::setEepromError(bool on) { core_->setEepromError(on); }
void EmulatedCard::setSupports5GHz(bool on) { core_->setSupports5GHz(on); }
void EmulatedCard::failOid(ULONG oid) { core_->failOid(oid); }
void EmulatedCard::shortenOid(ULONG oid, ULONG bytes) { core_->shortenOid(oid, bytes); }
void EmulatedCard::corruptNextList(ListFault fault, std::size_t entryInChunk) {
    core_->corruptNextList(fault, entryInChunk);
}
void EmulatedCard::clearFaults() {
    core_->clearFaults();
    // Registry faults live in the registration, not in the core, and a hosted or pulled card has
    // none.
    if (registration_) {
        registration_->clearFaults();
    }
}
void EmulatedCard::loadEnvironment(Environment environment) { core_->loadEnvironment(std::move(environment)); }

bool EmulatedCard::associated() const { return core_->associated(); }
std::optional<std::array<UCHAR, 6>> EmulatedCard::associatedBssid() const { return core_->associatedBssid(); }
std::string EmulatedCard::associatedSsid() const { return core_->associatedSsid(); }
std::optional<JoinOutcome> EmulatedCard::lastJoin() const { return core_->lastJoin(); }

std::shared_ptr<iokit::DriverService> EmulatedCard::service() const { return service_; }

}  // namespace emu
