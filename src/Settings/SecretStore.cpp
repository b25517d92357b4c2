/*
 * Defines the abstract store's virtual destructor, kept out of the header.
 */
#include "Settings/SecretStore.h"

SecretStore::~SecretStore() = default;
