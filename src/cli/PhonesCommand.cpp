#include "cli/PhonesCommand.h"

#include "cli/Console.h"
#include "cli/ServerConnection.h"
#include "cli/TerminalQr.h"
#include "phone/ListenError.h"
#include "phone/NetworkAddresses.h"
#include "phone/PhoneService.h"
#include "phone/PortChoice.h"
#include "phone/QrCode.h"
#include "phone/ServiceCertificate.h"

#include <csignal>
#include <memory>
#include <unistd.h>

namespace quelmora::cli {
namespace {

// Blocked from here on in this thread and every thread it starts, so that they wait for sigwait() instead
// of ending the program.
sigset_t blockEndSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    return ending;
}

// Starts the service where the arguments say, or on the shop's address and the first free port from the
// usual one. Returns the address a phone opens it at.
std::string startService(phone::PhoneService& service, const PhonesArguments& arguments) {
    if (arguments.listen) {
        service.start(arguments.listen->address, arguments.listen->port);
        return arguments.listen->address == "0.0.0.0" ? phone::shopAddress() : arguments.listen->address;
    }
    std::string address = phone::shopAddress();
    phone::startOnFreePort(service, address, phone::usualPort, true);
    return address;
}

} // namespace

ExitCode runPhonesCommand(const PhonesArguments& arguments, const config::ServerFilePlaces& places,
                          std::FILE* out, std::FILE* err) {
    const sigset_t endSignals = blockEndSignals();
    const auto connection = connectAsTheWindow(places, err);
    if (!connection)
        return ExitCode::CannotConnect;
    std::unique_ptr<phone::PhoneService> service;
    std::string shownAddress;
    try {
        service = std::make_unique<phone::PhoneService>(phone::PhoneService::Options{
            .catalogue = connection->settings(),
            .httpsCertificateFolder =
                arguments.https ? std::optional(phone::usualCertificateFolder()) : std::nullopt});
        shownAddress = startService(*service, arguments);
    } catch (const std::runtime_error& e) {
        // An address or port it cannot listen on, or a certificate it cannot make or read.
        printLine(err, e.what());
        return ExitCode::BadArguments;
    }
    const std::string pairing = service->newPairingAddress(shownAddress);
    printLine(out, pairing);
    printLine(out, "");
    std::fputs(qrCodeForTerminal(phone::qrCodeOf(pairing), isatty(fileno(out)) == 1).c_str(), out);
    printLine(out, "");
    printLine(out, "Abra o endereço acima ou escaneie o código QR com o celular na rede da loja; ele pareia "
                   "celulares por 10 minutos. Ctrl+C encerra.");
    std::fflush(out);

    int received = 0;
    sigwait(&endSignals, &received);
    printLine(err, "Encerrando a página dos celulares...");
    service->stop();
    return ExitCode::Done;
}

} // namespace quelmora::cli
