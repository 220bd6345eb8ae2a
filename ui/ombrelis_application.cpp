#include "ombrelis_application.h"

#include "error_display.h"
#include "listing_error.h"

bool OmbrelisApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ombrelis::ListingError &error) {
        showFailure(error.message());
    } catch (const std::exception &error) {
        showFailure(QString::fromUtf8(error.what()));
    }
    return true;
}
