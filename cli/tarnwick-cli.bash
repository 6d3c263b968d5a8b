# bash completion for tarnwick-cli: its options, the repair modes, the code
# pages iconv knows, folders for -d, and .zip archives and the documents and
# packages that are ZIP files.

_tarnwick_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    case $prev in
        -m|--mode)
            COMPREPLY=($(compgen -W 'quick advance' -- "$cur"))
            return
            ;;
        --code-page)
            COMPREPLY=($(compgen -W "$(iconv --list 2>/dev/null | tr ', ' '\n\n' | sed 's|//$||')" \
                -- "$cur"))
            return
            ;;
        -d|--dest)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --report)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --only)
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help --version -m --mode -l --list --names -t --test
            -d --dest --overwrite --only --report --code-page --salvage --no-expansion-limit
            --links --repaired-archive --include-damaged -q --quiet -v --verbose' -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    local zips='!*.@([zZ][iI][pP]|docx|xlsx|pptx|odt|ods|odp|epub|jar|apk|xpi|cbz)'
    COMPREPLY=($(shopt -s extglob; compgen -f -X "$zips" -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _tarnwick_cli tarnwick-cli
