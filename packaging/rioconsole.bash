# bash completion for rioconsole and rioconsole-sim: the commands, their
# options, and file names where an option takes a file. Numbers are not
# completed.

_rioconsole()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'read write watch check scan timeline --help -h --version' -- "$current")
        return 0
    fi

    local options numbers=
    case ${COMP_WORDS[1]} in
    read | write)
        options='--equipment'
        [[ ${COMP_WORDS[1]} == read ]] && options+=' --json'
        # The byte of read, unless given; other numbers are not completed.
        if [[ -n $current && $current != -* ]]; then
            return 0
        fi
        local index given=0
        for ((index = 2; index < COMP_CWORD; index++)); do
            [[ ${COMP_WORDS[index]} == -* || ${COMP_WORDS[index - 1]} == --equipment ]] || given=1
        done
        if [[ ${COMP_WORDS[1]} == read && $given == 0 && -z $current ]]; then
            numbers='0 1'
        fi
        ;;
    watch)
        options='--equipment --interval --count --lines --json --log --iolist'
        ;;
    check)
        options='--equipment --inputs --interval --timeout --report --iolist --site --retest --force'
        ;;
    scan)
        options='--equipment --json'
        ;;
    timeline)
        options='--vcd --html --iolist --from --to'
        ;;
    *)
        return 0
        ;;
    esac

    case $previous in
    --log | --report | --iolist | --retest | --vcd | --html)
        compopt -o filenames 2> /dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
        return 0
        ;;
    --interval | --count | --inputs | --timeout | --equipment | --site | --from | --to)
        return 0
        ;;
    esac

    # Each option once.
    local index word remaining=$numbers
    for word in $options; do
        for ((index = 2; index < COMP_CWORD; index++)); do
            if [[ ${COMP_WORDS[index]} == "$word" ]]; then
                continue 2
            fi
        done
        remaining+=" $word"
    done
    mapfile -t COMPREPLY < <(compgen -W "$remaining" -- "$current")
    # timeline's log, until it is given: a word that is no option nor an option's value.
    if [[ ${COMP_WORDS[1]} == timeline ]]; then
        for ((index = 2; index < COMP_CWORD; index++)); do
            case ${COMP_WORDS[index]} in
            --vcd | --html | --iolist | --from | --to) ((index++)) ;;
            -*) ;;
            *) return 0 ;;
            esac
        done
        compopt -o filenames 2> /dev/null
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$current")
    fi
    return 0
}

complete -F _rioconsole rioconsole rioconsole-sim
