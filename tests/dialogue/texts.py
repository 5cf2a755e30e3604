"""The console's texts, byte for byte, and the call-log lines of the simulated library."""

MENU = (
    b"\n\n\n\n MENU "
    b"\n\n\n OPERAZIONI SU I/O SAIA \n"
    b"\n0 - LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con Indirizzo Profibus 20"
    b"\n1 - LETTURA di un solo byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo Profibus 20"
    b"\n2 - LETTURA di due byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo Profibus 20"
    b"\n3 - Fine "
)
CHOICE_PROMPT = b"\n  Inserisci la tua scelta ----->"
PAUSE = b"\n  Inserisci 0 per continuare ----->"
PROBLEM = b"\n problemi relativi all'equipment numero 20 \n"
NOT_RESIDENT = b" non-resident applicom\xae communication software "

SINGLE_HEADING = (
    b"\n  LETTURA di un solo byte dal SAIA RIO 16I DP"
    b"\n  Il numero di byte che leggo e' = 1 "
    b"\n  Il numero di equipment da dove leggo e' = 20 "
)
ADDRESS_PROMPT = b"\n  Inserisci il valore dell'address byte (0-1) "
DOUBLE_HEADING = (
    b"\n  LETTURA di due byte contemporaneamente dal SAIA RIO 16I DP"
    b"\n  Il numero di equipment da dove leggo e' = 20 "
)
WRITE_HEADING = (
    b"\n  LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con Indirizzo Profibus 20"
)
BIT_COUNT_PROMPT = b"\n  Quanti bit vuoi leggere (max 16) ? ----->"
FIRST_BIT_PROMPT = b"\n  A partire da quale bit (da 0 a 15) ? ----->"
REFUSED = b"\n richiesta oltre i 16 bit del modulo dell'equipment numero 20: nessun bit scritto \n"


def menu():
    return MENU + CHOICE_PROMPT


def value_prompt(index):
    return b"\nValore del byte numero %d (-128 +127) = " % index


def value_line(number, value):
    return b"\n  Valore del byte numero %d =  %d\n" % (number, value)


def single_read(address, value=None):
    """Entry 1 up to its result: a value line, or the problem line when value is None."""
    result = PROBLEM if value is None else value_line(address, value)
    return SINGLE_HEADING + ADDRESS_PROMPT + result


def double_read(values=None):
    """Entry 2 up to its result: two value lines, or the problem line when values is None."""
    if values is None:
        return DOUBLE_HEADING + PROBLEM
    return DOUBLE_HEADING + value_line(0, values[0]) + value_line(1, values[1])


def packed_write(result=b""):
    """Entry 0 with its four prompts, then what follows them (nothing on success)."""
    return (WRITE_HEADING + BIT_COUNT_PROMPT + FIRST_BIT_PROMPT + value_prompt(0)
            + value_prompt(1) + result)


INIT = "initbus status=0"
EXIT = "exitbus status=0"


def read_call(count, address, buffer, status=0, equipment=20):
    return ("readpackibyte channel=0 equipment=%d count=%d address=%d buffer=%02X,%02X status=%d"
            % (equipment, count, address, buffer[0], buffer[1], status))


def write_call(count, address, buffer, outputs, status=0, equipment=20):
    """A write; outputs None: there is no module at that equipment."""
    return ("writepackqbyte channel=0 equipment=%d count=%d address=%d buffer=%02X,%02X status=%d"
            % (equipment, count, address, buffer[0], buffer[1], status)
            + ("" if outputs is None else " outputs=%04X" % outputs))
