/*
 * Sorts the platform's transfer errors into the kinds of outcome a user can tell apart. Several
 * numbers may share one kind, and those named here lose their number on the way, since the kind's
 * fixed text says enough. A number without a case of its own becomes a general transfer failure
 * that carries it along.
 */
#include "feeds/outcome/TransferErrorOutcome.h"

namespace {

// WinINet's error numbers, as documented; this file is pure logic and so
// names them itself.
enum : uint32_t {
    // The fixed underlying type matches the parameter of TransferErrorOutcome, so its switch
    // compares the raw number without casts.
    ErrorTimeout = 12002,
    ErrorInvalidUrl = 12005,
    ErrorUnrecognizedScheme = 12006,
    ErrorNameNotResolved = 12007,
    ErrorCannotConnect = 12029,
    ErrorConnectionAborted = 12030,
    ErrorConnectionReset = 12031,
    ErrorCertDateInvalid = 12037,
    ErrorCertCommonNameInvalid = 12038,
    ErrorClientAuthCertNeeded = 12044,
    ErrorInvalidCa = 12045,
    ErrorCertErrors = 12055,
    ErrorCertNoRevocation = 12056,
    ErrorCertRevocationFailed = 12057,
    ErrorSecurityChannel = 12157,
    ErrorDecodingFailed = 12175,
    ErrorInvalidCertificate = 12169,
    ErrorCertRevoked = 12170,
    ErrorCertWeakSignature = 12179,
};

}  // namespace

FeedOutcome TransferErrorOutcome(uint32_t error) {
    using Kind = FeedOutcomeKind;
    switch (error) {
    case ErrorInvalidUrl:
    case ErrorUnrecognizedScheme:
        return FeedOutcome::Of(Kind::AddressNotValid);
    case ErrorNameNotResolved:
        return FeedOutcome::Of(Kind::HostNotFound);
    case ErrorCannotConnect:
        return FeedOutcome::Of(Kind::CannotConnect);
    case ErrorTimeout:
        return FeedOutcome::Of(Kind::TimedOut);
    case ErrorConnectionAborted:
    case ErrorConnectionReset:
        return FeedOutcome::Of(Kind::ConnectionLost);
    case ErrorInvalidCa:
        return FeedOutcome::Of(Kind::CertificateNotTrusted);
    case ErrorCertNoRevocation:
    case ErrorCertRevocationFailed:
        return FeedOutcome::Of(Kind::CertificateRevocationUnknown);
    case ErrorCertCommonNameInvalid:
        return FeedOutcome::Of(Kind::CertificateWrongHost);
    case ErrorCertDateInvalid:
        return FeedOutcome::Of(Kind::CertificateExpired);
    case ErrorCertRevoked:
        return FeedOutcome::Of(Kind::CertificateRevoked);
    case ErrorCertErrors:
    case ErrorInvalidCertificate:
    case ErrorCertWeakSignature:
        return FeedOutcome::Of(Kind::CertificateNotValid);
    case ErrorSecurityChannel:
    // A server that asks for a client certificate counts as a failed secure connection, because
    // the certificate kinds speak of the server's own certificate.
    case ErrorClientAuthCertNeeded:
        return FeedOutcome::Of(Kind::SecureConnectionFailed);
    case ErrorDecodingFailed:
        return FeedOutcome::Of(Kind::NotDecodable);
    // The number is kept for OutcomeText to show: 12152 reads "transfer failed (error 12152)".
    // Zero lands here too, so this is to be called only for a transfer that failed.
    default: {
        FeedOutcome outcome = FeedOutcome::Of(Kind::TransferFailed);
        outcome.number = error;
        return outcome;
    }
    }
}
