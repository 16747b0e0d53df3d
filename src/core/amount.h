#pragma once

#include <QString>

#include <optional>

#include "core/errors.h"

// A price, workload, wage or reward amount: a number, or nothing typed.
using Amount = std::optional<double>;

// A text typed into a number box that is no number (a lone point). The text says which, for the box.
class AmountError : public InputError {
public:
    using InputError::InputError;
};

// Reads a typed amount once: "" is nothing, ".5" is 0.5; anything else that is no decimal number
// throws AmountError.
Amount parseAmount(const QString& typed);
// An amount that may carry a minus sign (a reward or penalty), blanks around it ignored; one that must
// be there: an empty box, a lone sign or point throw AmountError as any other text that is no number.
double parseSignedAmount(const QString& typed);
// The amount as the day list shows it: nothing and 0 are blank, else the general number form.
QString amountText(const Amount& value);
