#pragma once

namespace quelmora::catalog {

// Held for its life by a thread of the program's own that uses connections: the client library keeps state
// for each such thread, made here and freed when the thread is done.
class ClientThread {
public:
    ClientThread();
    ~ClientThread();
    ClientThread(const ClientThread&) = delete;
    ClientThread& operator=(const ClientThread&) = delete;
};

} // namespace quelmora::catalog
