/*
 * Starts the service on one port after another, treating a ListenError as the sign to move on and
 * letting any other exception out at once.
 */
#include "phone/PortChoice.h"

#include "phone/ListenError.h"
#include "phone/PhoneService.h"

namespace quelmora::phone {

int startOnFreePort(PhoneService& service, const std::string& address, int port, bool nextFreeWhenTaken) {
    // The range includes the asked port: 8765 with 20 tries ends at 8784.
    const int lastPort = nextFreeWhenTaken ? port + portsTried - 1 : port;
    for (int tried = port;; ++tried) {
        try {
            service.start(address, tried);
            return service.port();
        } catch (const ListenError&) {
            if (tried >= lastPort || tried >= 65535)
                throw;
        }
    }
}

} // namespace quelmora::phone
