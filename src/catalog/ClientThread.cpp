/*
 * Ties the MySQL client library's per-thread setup and release to an object's life, so it must be
 * created and destroyed on the same thread.
 */
#include "catalog/ClientThread.h"

#include <mysql.h>

namespace quelmora::catalog {

ClientThread::ClientThread() {
    mysql_thread_init();
}

ClientThread::~ClientThread() {
    mysql_thread_end();
}

} // namespace quelmora::catalog
